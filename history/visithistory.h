#pragma once

#include "history/visit.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace pevo {

// How often and when last the user visited one friend.
struct VisitSummary {
    qint64 lastUtcMs = 0;
    int count = 0;

    friend bool operator==(const VisitSummary &, const VisitSummary &) = default;
};

// The visit history file "peVO-history.sqlite": every visit, kept through
// Qt's SQLite driver in WAL mode. Not thread-safe; used from the thread that
// opened it.
class VisitHistory {
public:
    static constexpr const char *kFileName = "peVO-history.sqlite";

    // Opens the history in folder, creating it readable by the user alone,
    // and brings an older schema up to date. Throws Error naming the file
    // when it cannot be opened, is not a history, is locked or was written
    // by a newer version; such a file is left as it is.
    static std::unique_ptr<VisitHistory> open(const QString &folder);
    ~VisitHistory();
    VisitHistory(const VisitHistory &) = delete;
    VisitHistory &operator=(const VisitHistory &) = delete;

    QString filePath() const { return m_path; }

    // Each of these throws Error naming the file when SQLite refuses.
    void record(const Visit &visit);
    // Summaries for those of tids that memberId has visited.
    QHash<QByteArray, VisitSummary> lookup(
        const QByteArray &memberId, const QList<QByteArray> &tids);
    // Every visit in the order they were made, as CSV (historycsv.h).
    void exportCsv(QIODevice *out);

    // Several visits in one transaction: for filling a history quickly.
    void recordAll(const QList<Visit> &visits);
    // count visits made by visitAt(0) .. visitAt(count - 1), in one
    // transaction, without holding them all at once.
    void recordMany(qsizetype count, const std::function<Visit(qsizetype)> &visitAt);

private:
    explicit VisitHistory(QString path);
    void connect();
    void insert(const Visit &visit);
    [[noreturn]] void fail(const QString &what, const QString &reason) const;

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    QSqlQuery m_insert;
    QSqlQuery m_lookup;
    QSqlQuery m_lookupOne;
};

} // namespace pevo
