#pragma once

#include "history/visit.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QTreeWidgetItem;

namespace pevo {

class ListView;
class VisitRecorder;

// The window's side of the visit history: each visit the lists make is
// kept, and the rows' tooltips tell when the user last visited the friend.
// The history file is opened at the first use, in the folder given; its
// first failure is reported once and never stops a visit.
class VisitLog {
public:
    VisitLog(ListView *friends, ListView *visited, QString folder,
        std::function<QByteArray()> memberId, std::function<void(const QString &)> report);
    ~VisitLog();

    // Nothing is kept or looked up from now on; the tooltips stay as they are.
    void turnOff();
    bool isOn() const { return m_recorder != nullptr; }

    // After the browser has started opening tid's page: keeps the visit and
    // brings the row's tooltip up to date.
    void visited(const QByteArray &tid, VisitStart start);
    // Every row's tooltip of both lists, after they have been filled.
    void showLastVisits();

private:
    QTreeWidgetItem *rowOf(const QByteArray &tid) const;

    ListView *m_friends;
    ListView *m_visited;
    std::function<QByteArray()> m_memberId;
    std::unique_ptr<VisitRecorder> m_recorder;
};

} // namespace pevo
