#include "platform/stderrline.h"

#include <cstdio>

namespace pevo {

void tellOnStderr(const QString &line)
{
    std::fputs(QStringLiteral("pevo: %1\n").arg(line).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace pevo
