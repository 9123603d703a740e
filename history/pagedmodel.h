#pragma once

#include "history/visithistory.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

namespace pevo {

// What a paged model needs that does not depend on its rows: the signal
// and the timer for reading on.
class PagedModelBase : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows added for each fetchMore: more than a screen holds.
    static constexpr int kPageRows = 100;
    // While a filter lets few rows through, rows are read this many at a
    // time, and at most kStepRows in one turn of the event loop, so that the
    // window keeps answering while a long history is searched.
    static constexpr int kScanPageRows = 1000;
    static constexpr int kStepRows = 10000;

    explicit PagedModelBase(QObject *parent = nullptr);

    // True while rows that a filter lets through are still looked for.
    bool isSearching() const { return m_searching; }

signals:
    void searchingChanged(bool searching);

protected:
    // Reads on, in a later turn of the event loop.
    void readOnLater();
    void stopReading();
    virtual void readOn() = 0;

private:
    QTimer m_readOn;
    bool m_searching = false;
};

// A table read from the history newest first, a page at a time as the view
// scrolls (fetchMore), never the whole history at once. Only the rows that
// keeps lets through are shown: a filter reads pages until a page of rows
// is shown or the history ends.
template <typename Row> class PagedModel : public PagedModelBase {
public:
    using PagedModelBase::PagedModelBase;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && !m_atEnd;
    }

    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid() || m_atEnd)
            return;
        m_wanted = std::max(m_wanted, static_cast<int>(m_rows.size()) + kPageRows);
        if (!isSearching())
            readOn();
    }

    // Drops the rows read and reads the first page again, from the newest.
    void reload()
    {
        stopReading();
        beginResetModel();
        m_rows.clear();
        m_after.reset();
        m_atEnd = false;
        m_wanted = 0;
        endResetModel();
        fetchMore({});
    }

protected:
    // Up to size rows after after (the first page without), and where the
    // next page begins; none at the end.
    virtual std::pair<QList<Row>, std::optional<VisitCursor>> readPage(
        int size, const std::optional<VisitCursor> &after)
        = 0;
    virtual bool isFiltered() const { return false; }
    virtual bool keeps(const Row &) { return true; }

    const Row &rowAt(int row) const { return m_rows[row]; }

private:
    void readOn() override
    {
        QList<Row> kept;
        int read = 0;
        const auto missing
            = [&] { return m_wanted - static_cast<int>(m_rows.size() + kept.size()); };
        while (!m_atEnd && missing() > 0 && read < kStepRows) {
            auto [rows, next] = readPage(isFiltered() ? kScanPageRows : missing(), m_after);
            read += static_cast<int>(rows.size());
            for (Row &row : rows) {
                if (keeps(row))
                    kept.append(std::move(row));
            }
            m_after = next;
            m_atEnd = !next;
        }
        if (!kept.isEmpty()) {
            const int first = static_cast<int>(m_rows.size());
            beginInsertRows({}, first, first + static_cast<int>(kept.size()) - 1);
            m_rows.append(std::move(kept));
            endInsertRows();
        }
        if (!m_atEnd && missing() > 0)
            readOnLater();
        else
            stopReading();
    }

    QList<Row> m_rows;
    std::optional<VisitCursor> m_after;
    bool m_atEnd = false;
    int m_wanted = 0;
};

} // namespace pevo
