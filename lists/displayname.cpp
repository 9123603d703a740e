#include "lists/displayname.h"

#include <QStringView>

namespace pevo {
namespace {

// The references the service's pages use for names; a longer table would
// only guess at what the page meant.
char32_t namedReference(QStringView name)
{
    static const struct {
        const char16_t *name;
        char32_t character;
    } table[] = { { u"amp", U'&' }, { u"lt", U'<' }, { u"gt", U'>' }, { u"quot", U'"' },
        { u"apos", U'\'' }, { u"nbsp", U'\u00A0' } };
    for (const auto &entry : table) {
        if (name == QStringView(entry.name))
            return entry.character;
    }
    return 0;
}

char32_t numericReference(QStringView digits)
{
    int base = 10;
    if (digits.startsWith(u'x') || digits.startsWith(u'X')) {
        base = 16;
        digits = digits.mid(1);
    }
    // Seven digits are enough for any code point and keep the value in range.
    if (digits.isEmpty() || digits.size() > 7)
        return 0;
    // toUInt would also take a sign, blanks or other scripts' digits.
    for (QChar c : digits) {
        const bool decimal = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!decimal && !(base == 16 && hex))
            return 0;
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, base);
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return value;
}

} // namespace

QString decodeCharacterReferences(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0)
            break;
        result += QStringView(text).mid(i, amp - i);
        const qsizetype semicolon = text.indexOf(u';', amp + 1);
        char32_t character = 0;
        if (semicolon > amp + 1) {
            const QStringView body = QStringView(text).mid(amp + 1, semicolon - amp - 1);
            character
                = body.startsWith(u'#') ? numericReference(body.mid(1)) : namedReference(body);
        }
        if (character) {
            result += QString::fromUcs4(&character, 1);
            i = semicolon + 1;
        } else {
            result += u'&';
            i = amp + 1;
        }
    }
    result += QStringView(text).mid(i);
    return result;
}

} // namespace pevo
