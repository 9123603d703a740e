#include "site/controlmarkup.h"

#include <algorithm>

namespace pevo {
namespace {

// Elements whose content the engine writes unescaped; their end tag is the
// only markup inside them.
bool isRawText(QStringView tag)
{
    // Most tags are none of them: the length tells at once.
    if (tag.size() < 3 || tag.size() > 9)
        return false;
    static const QString raw[] = { QStringLiteral("script"), QStringLiteral("style"),
        QStringLiteral("xmp"), QStringLiteral("iframe"), QStringLiteral("noembed"),
        QStringLiteral("noframes"), QStringLiteral("plaintext"), QStringLiteral("noscript") };
    for (const QString &name : raw)
        if (tag.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A tag name in upper case, appended without a copy of its own when it is
// ASCII, as the engine's names are.
void appendUpper(QString &out, QStringView name)
{
    for (QChar c : name) {
        if (c.unicode() >= 0x80) {
            out += name.toString().toUpper();
            return;
        }
    }
    const qsizetype at = out.size();
    out += name;
    QChar *written = out.data() + at;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (written[i] >= u'a' && written[i] <= u'z')
            written[i] = QChar(written[i].unicode() - (u'a' - u'A'));
}

// What a script's \s matches.
bool isScriptSpace(QChar c)
{
    switch (c.unicode()) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

bool needsQuotes(QStringView value)
{
    return std::any_of(value.begin(), value.end(), [](QChar c) {
        return isScriptSpace(c) || c == u'"' || c == u'\'' || c == u'`' || c == u'<' || c == u'>';
    });
}

// The engine writes a value quoted, with "&amp;", "&quot;" and "&nbsp;";
// the markers' form quotes only a value that needs it and writes "&amp;"
// for every ampersand, "&quot;" for a quote inside quotes. Written in runs
// between the ampersands: a friend page has one in every entry's value.
void appendEscapedValue(QString &out, QStringView escaped)
{
    // What "&quot;" and "&nbsp;" stand for needs quotes; "&amp;" does not.
    const bool quote
        = needsQuotes(escaped) || escaped.contains(u"&quot;") || escaped.contains(u"&nbsp;");
    if (quote)
        out += u'"';
    qsizetype from = 0;
    for (qsizetype at = escaped.indexOf(u'&'); at >= 0; at = escaped.indexOf(u'&', from)) {
        out += escaped.mid(from, at - from);
        const QStringView rest = escaped.mid(at);
        if (rest.startsWith(u"&amp;") || rest.startsWith(u"&quot;")) {
            // Both stay as they are ("&quot;" only comes with quotes).
            const qsizetype length = rest.startsWith(u"&amp;") ? 5 : 6;
            out += rest.left(length);
            from = at + length;
        } else if (rest.startsWith(u"&nbsp;")) {
            out += QChar(0xA0);
            from = at + 6;
        } else {
            out += u"&amp;";
            from = at + 1;
        }
    }
    out += escaped.mid(from);
    if (quote)
        out += u'"';
}

class Rewriter {
public:
    explicit Rewriter(QStringView in)
        : m_in(in)
    {
        m_out.reserve(in.size() + in.size() / 16);
    }

    QString run()
    {
        while (m_pos < m_in.size()) {
            const qsizetype lt = m_in.indexOf(u'<', m_pos);
            if (lt < 0) {
                m_out += m_in.mid(m_pos);
                break;
            }
            // Text is escaped the same way in both forms.
            m_out += m_in.mid(m_pos, lt - m_pos);
            m_pos = lt;
            const QStringView rest = m_in.mid(m_pos);
            if (rest.startsWith(u"<!--"))
                copyThrough(u"-->", 4);
            else if (rest.startsWith(u"</"))
                endTag();
            else
                startTag();
        }
        return std::move(m_out);
    }

private:
    void copyThrough(QStringView end, qsizetype from)
    {
        const qsizetype found = m_in.indexOf(end, m_pos + from);
        const qsizetype stop = found < 0 ? m_in.size() : found + end.size();
        m_out += m_in.mid(m_pos, stop - m_pos);
        m_pos = stop;
    }

    void endTag()
    {
        const qsizetype gt = m_in.indexOf(u'>', m_pos);
        const qsizetype stop = gt < 0 ? m_in.size() : gt;
        m_out += u"</";
        appendUpper(m_out, m_in.mid(m_pos + 2, stop - m_pos - 2));
        m_out += u'>';
        m_pos = gt < 0 ? stop : stop + 1;
    }

    // The engine writes <name attr="value" ...>: one blank before each
    // attribute, every value quoted, no quote inside a value.
    void startTag()
    {
        qsizetype i = m_pos + 1;
        while (i < m_in.size() && m_in[i] != u' ' && m_in[i] != u'>')
            ++i;
        const QStringView name = m_in.mid(m_pos + 1, i - m_pos - 1);
        m_out += u'<';
        appendUpper(m_out, name);
        while (i < m_in.size() && m_in[i] == u' ') {
            // A name ends at the first "=" after its first character.
            const qsizetype equals = m_in.indexOf(u'=', i + 2);
            if (equals < 0 || equals + 1 >= m_in.size() || m_in[equals + 1] != u'"')
                break;
            const qsizetype close = m_in.indexOf(u'"', equals + 2);
            if (close < 0)
                break;
            m_out += m_in.mid(i, equals - i); // the blank and the name
            // An empty value is written as the bare name.
            const QStringView escaped = m_in.mid(equals + 2, close - equals - 2);
            if (!escaped.isEmpty()) {
                m_out += u'=';
                appendEscapedValue(m_out, escaped);
            }
            i = close + 1;
        }
        if (i < m_in.size() && m_in[i] == u'>') {
            m_out += u'>';
            ++i;
        } else {
            // Not the engine's form after all: keep the rest as it is.
            m_out += m_in.mid(i);
            m_pos = m_in.size();
            return;
        }
        m_pos = i;
        if (isRawText(name)) {
            const QString end = QStringLiteral("</") + name.toString() + u'>';
            const qsizetype found = m_in.indexOf(end, m_pos);
            const qsizetype stop = found < 0 ? m_in.size() : found;
            m_out += m_in.mid(m_pos, stop - m_pos);
            m_pos = stop;
        }
    }

    QStringView m_in;
    qsizetype m_pos = 0;
    QString m_out;
};

} // namespace

QString controlMarkup(QStringView engineMarkup)
{
    return Rewriter(engineMarkup).run();
}

} // namespace pevo
