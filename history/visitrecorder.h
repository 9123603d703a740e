#pragma once

#include "history/visithistory.h"

#include <QString>
#include <functional>
#include <memory>

namespace pevo {

// The history as the window uses it: a visit is never held up by it. The
// file is opened at the first use; when it cannot be opened, read or
// written, the first failure goes to report and the visits go on. The file
// is never deleted or made anew: it stays for the user to look at, and each
// later use tries it again, so a lock that has passed is written through.
class VisitRecorder {
public:
    VisitRecorder(QString folder, std::function<void(const QString &message)> report);

    // False when the visit could not be kept.
    bool record(const Visit &visit);
    // Empty when the history cannot be read.
    QHash<QByteArray, VisitSummary> lookup(
        const QByteArray &memberId, const QList<QByteArray> &tids);

    // Whether a failure has been reported.
    bool hasFailed() const { return m_reported; }

private:
    template <typename Use> bool use(Use &&action);

    QString m_folder;
    std::function<void(const QString &)> m_report;
    std::unique_ptr<VisitHistory> m_history;
    bool m_reported = false;
};

} // namespace pevo
