#pragma once

class QWebEngineProfile;

namespace pevo {

// The engine's own pages (load errors, its menus) in Korean, whatever the
// system's locale: the engine takes the default locale when it starts, so
// this runs before the first profile exists.
void useKoreanLocale();

// Pages asked for in Korean first.
void askForKoreanPages(QWebEngineProfile &profile);

} // namespace pevo
