#pragma once

class QWebEngineProfile;

namespace pevo {

// The engine's own pages (load errors, its menus) in Korean, whatever the
// system's locale: the engine takes the default locale when it starts, so
// this runs before the first profile exists.
void useKoreanLocale();

// The engine's own texts (a page's context menu) in Korean, from Qt
// WebEngine's translation. False when the translation is missing. Needs the
// application object.
bool useKoreanEngineTexts();

// Qt's own texts (the text fields' menus, the standard dialogs) in Korean,
// from Qt's translation, except the standard buttons the program's boxes
// show with fixed English texts ("OK", "&Yes", "&No"). False when the
// translation is missing. Needs the application object.
bool useKoreanToolkitTexts();

// Pages asked for in Korean first.
void askForKoreanPages(QWebEngineProfile &profile);

} // namespace pevo
