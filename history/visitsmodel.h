#pragma once

#include "history/namefilter.h"
#include "history/pagedmodel.h"
#include "history/visit.h"

#include <QHash>
#include <QTimeZone>

namespace pevo {

class VisitRecorder;

// A member's visits newest first, read a page at a time: the time in the
// caller's zone, the name as the lists show it and how the visit started.
// A filter shows only the visits whose name matches (NameFilter).
class VisitsModel : public PagedModel<Visit> {
public:
    enum Column { Time, Name, How, ColumnCount };

    VisitsModel(VisitRecorder &history, QTimeZone zone, QObject *parent = nullptr);

    // Shows memberId's visits that match filter, from the newest; none for
    // an empty member id.
    void show(const QByteArray &memberId, const QString &filter);
    const QByteArray &memberId() const { return m_memberId; }

    // The friend's id of a row shown.
    QByteArray tidAt(int row) const { return rowAt(row).tid; }
    const Visit &visitAt(int row) const { return rowAt(row); }

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    std::pair<QList<Visit>, std::optional<VisitCursor>> readPage(
        int size, const std::optional<VisitCursor> &after) override;
    bool isFiltered() const override { return !m_filter.isEmpty(); }
    bool keeps(const Visit &visit) override { return m_filter.matches(visit.name); }

private:
    VisitRecorder &m_history;
    QTimeZone m_zone;
    QByteArray m_memberId;
    NameFilter m_filter;
    // The same few names come back on every page.
    mutable QHash<QByteArray, QString> m_shownNames;
};

} // namespace pevo
