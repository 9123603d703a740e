#include "window/version/versioncaption.h"

#include "platform/codepage.h"

namespace pevo {

QString versionedCaption(const QByteArray &version)
{
    return QStringLiteral("PEvo - 페보 (") + cp949::toUnicode(version) + QLatin1Char(')');
}

} // namespace pevo
