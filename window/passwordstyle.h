#pragma once

#include <QProxyStyle>

namespace pevo {

// Lets one edit box mask its password with a character of our choosing.
class PasswordMaskStyle : public QProxyStyle {
public:
    PasswordMaskStyle(QChar mask, QObject *owner)
        : m_mask(mask)
    {
        setParent(owner);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

} // namespace pevo
