#include "site/controlmarkup.h"

namespace pevo {
namespace {

// Elements whose content the engine writes unescaped; their end tag is the
// only markup inside them.
bool isRawText(QStringView tag)
{
    static const QString raw[] = { QStringLiteral("script"), QStringLiteral("style"),
        QStringLiteral("xmp"), QStringLiteral("iframe"), QStringLiteral("noembed"),
        QStringLiteral("noframes"), QStringLiteral("plaintext"), QStringLiteral("noscript") };
    for (const QString &name : raw)
        if (tag.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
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

// The engine writes a value with "&amp;", "&quot;" and "&nbsp;"; this gives
// back the value itself.
QString attributeValue(QStringView escaped)
{
    QString value;
    value.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == u'&') {
            const QStringView rest = escaped.mid(i);
            if (rest.startsWith(u"&amp;")) {
                value += u'&';
                i += 4;
                continue;
            }
            if (rest.startsWith(u"&quot;")) {
                value += u'"';
                i += 5;
                continue;
            }
            if (rest.startsWith(u"&nbsp;")) {
                value += QChar(0xA0);
                i += 5;
                continue;
            }
        }
        value += escaped[i];
    }
    return value;
}

void appendAttributeValue(QString &out, const QString &value)
{
    bool quote = false;
    for (QChar c : value) {
        if (isScriptSpace(c) || c == u'"' || c == u'\'' || c == u'`' || c == u'<' || c == u'>') {
            quote = true;
            break;
        }
    }
    if (quote)
        out += u'"';
    for (QChar c : value) {
        if (c == u'&')
            out += u"&amp;";
        else if (quote && c == u'"')
            out += u"&quot;";
        else
            out += c;
    }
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
        m_out += m_in.mid(m_pos + 2, stop - m_pos - 2).toString().toUpper();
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
        m_out += name.toString().toUpper();
        while (i < m_in.size() && m_in[i] == u' ') {
            // A name ends at the first "=" after its first character.
            const qsizetype equals = m_in.indexOf(u'=', i + 2);
            if (equals < 0 || equals + 1 >= m_in.size() || m_in[equals + 1] != u'"')
                break;
            const qsizetype close = m_in.indexOf(u'"', equals + 2);
            if (close < 0)
                break;
            m_out += m_in.mid(i, equals - i); // the blank and the name
            const QString value = attributeValue(m_in.mid(equals + 2, close - equals - 2));
            if (!value.isEmpty()) {
                m_out += u'=';
                appendAttributeValue(m_out, value);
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
