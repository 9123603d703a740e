#pragma once

class QWebEngineProfile;

namespace pevo {

// The engine's own pages (load errors, its menus) in Korean, whatever the
// system's locale: the engine takes the default locale when it starts, so
// this runs before the first profile exists.
void useKoreanLocale();

// The engine's own texts (a page's context menu) in Korean, from Qt
// WebEngine's translation. Only the engine's: the toolkit's dialogs keep the
// window's fixed English texts ("&Yes", "OK"). False when the translation is
// missing. Needs the application object.
bool useKoreanEngineTexts();

// Pages asked for in Korean first.
void askForKoreanPages(QWebEngineProfile &profile);

} // namespace pevo
