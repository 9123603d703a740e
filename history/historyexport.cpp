#include "history/historyexport.h"

#include "history/historycsv.h"
#include "history/visithistory.h"
#include "platform/atomicwrite.h"
#include "platform/error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace pevo {
namespace {

void writeHistory(const QString &folder, QIODevice *out)
{
    // Exporting must not leave a new, empty history behind.
    if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(VisitHistory::kFileName)))) {
        const QByteArray header = historycsv::header();
        if (out->write(header) != header.size())
            throw Error(
                QStringLiteral("Cannot write the visit history: %1").arg(out->errorString()));
        return;
    }
    VisitHistory::open(folder)->exportCsv(out);
}

} // namespace

void exportHistory(const QString &folder, const QString &target)
{
    if (target == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            throw Error(
                QStringLiteral("Cannot write to standard output. %1").arg(out.errorString()));
        writeHistory(folder, &out);
        if (!out.flush())
            throw Error(
                QStringLiteral("Cannot write to standard output. %1").arg(out.errorString()));
        return;
    }
    // Built whole first: the target is replaced only by a complete export,
    // through the same checked write as the list files.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    writeHistory(folder, &out);
    const AtomicWriteResult result = atomicWrite(target, out.data());
    switch (result.failedAt) {
    case AtomicWriteResult::Step::Done:
        return;
    case AtomicWriteResult::Step::Write:
        throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(target, result.reason));
    case AtomicWriteResult::Step::Create:
    case AtomicWriteResult::Step::Replace:
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(target, result.reason));
    }
}

} // namespace pevo
