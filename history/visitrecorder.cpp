#include "history/visitrecorder.h"

#include "platform/error.h"

namespace pevo {

VisitRecorder::VisitRecorder(QString folder, std::function<void(const QString &)> report)
    : m_folder(std::move(folder))
    , m_report(std::move(report))
{
}

template <typename Use> bool VisitRecorder::use(Use &&action)
{
    try {
        if (!m_history)
            m_history = VisitHistory::open(m_folder);
        action(*m_history);
        return true;
    } catch (const Error &error) {
        if (!m_reported) {
            m_reported = true;
            if (m_report)
                m_report(error.message());
        }
        return false;
    }
}

bool VisitRecorder::record(const Visit &visit)
{
    return use([&](VisitHistory &history) { history.record(visit); });
}

QHash<QByteArray, VisitSummary> VisitRecorder::lookup(
    const QByteArray &memberId, const QList<QByteArray> &tids)
{
    QHash<QByteArray, VisitSummary> found;
    use([&](VisitHistory &history) { found = history.lookup(memberId, tids); });
    return found;
}

} // namespace pevo
