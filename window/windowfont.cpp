#include "window/windowfont.h"

#include <QStringList>

namespace pevo {

QFont windowFont()
{
    // A family list lets the font matcher pick the first one present, without
    // the start-up cost of listing every family on the machine.
    QFont font;
    font.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("NanumGothic") });
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace pevo
