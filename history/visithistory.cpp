#include "history/visithistory.h"

#include "history/historycsv.h"
#include "history/historyschema.h"
#include "platform/error.h"
#include "platform/systemerror.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QVariant>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pevo {
namespace {

// A visit waits at most this long for another program that holds the file:
// the visit must not be held up, so a busy file counts as a failure.
constexpr int kBusyTimeoutMs = 50;
// Up to 16 MB of pages, taken only as a long history needs them: the
// default 2 MB has a visit wait for the disk once the index outgrows it.
constexpr int kCacheKiB = 16 * 1024;
constexpr int kBatchCacheKiB = 512 * 1024;
// Fewer friends than this are looked up one by one (a tooltip for the row
// under the pointer); more in one pass over all of the member's friends.
constexpr qsizetype kOneByOne = 64;

QString reasonOf(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// SQLite would create the file with the umask's permissions; the history
// says who the user visited and when, so it is made private first. SQLite
// gives its WAL and shared-memory files the same permissions.
void createPrivately(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        throw Error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemErrorText(errno)));
    }
    ::close(fd);
}

// A BLOB bound from a null QByteArray would be stored as NULL.
QVariant blob(const QByteArray &bytes)
{
    return bytes.isNull() ? QByteArray("") : bytes;
}

} // namespace

std::unique_ptr<VisitHistory> VisitHistory::open(const QString &folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    createPrivately(path);
    std::unique_ptr<VisitHistory> history(new VisitHistory(path));
    history->connect();
    return history;
}

VisitHistory::VisitHistory(QString path)
    : m_path(std::move(path))
{
    static QAtomicInt serial;
    m_connection = QStringLiteral("pevo-history-%1").arg(serial.fetchAndAddRelaxed(1));
}

VisitHistory::~VisitHistory()
{
    // The driver's statements must be gone before the connection is.
    m_insert = QSqlQuery();
    m_lookup = QSqlQuery();
    m_lookupOne = QSqlQuery();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void VisitHistory::connect()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!m_db.isValid())
        fail(QStringLiteral("open"),
            QStringLiteral(
                "Qt's SQLite driver is not installed (Debian package libqt6sql6-sqlite)"));
    m_db.setDatabaseName(m_path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!m_db.open())
        fail(QStringLiteral("open"), reasonOf(m_db.lastError()));

    // Nothing is written before the version is known: a file from a newer
    // version, or one that is no history at all, stays as it is.
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        fail(QStringLiteral("open"), reasonOf(query.lastError()));
    const int version = query.value(0).toInt();
    query.finish();
    if (version > historyschema::currentVersion() || version < 0) {
        fail(QStringLiteral("open"),
            QStringLiteral("it was written by a newer version of PEvo (history version %1; this "
                           "version reads up to %2). It is left as it is.")
                .arg(version)
                .arg(historyschema::currentVersion()));
    }

    // Another program's database is no empty history, whatever its version.
    if (version == 0) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
            fail(QStringLiteral("open"), reasonOf(query.lastError()));
        if (query.value(0).toInt() > 0)
            fail(QStringLiteral("open"),
                QStringLiteral(
                    "it holds another database, not a visit history. It is left as it is."));
        query.finish();
    }

    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !query.next())
        fail(QStringLiteral("open"), reasonOf(query.lastError()));
    if (query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        fail(QStringLiteral("open"), QStringLiteral("it cannot be switched to WAL mode"));
    query.finish();
    // In WAL mode this loses no more than the last visits at a power cut,
    // and a commit waits for no disk flush.
    if (!query.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
        fail(QStringLiteral("open"), reasonOf(query.lastError()));
    if (!query.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB)))
        fail(QStringLiteral("open"), reasonOf(query.lastError()));

    try {
        historyschema::migrate(m_db, version);
    } catch (const Error &error) {
        fail(QStringLiteral("update"), error.message());
    }

    m_insert = QSqlQuery(m_db);
    if (!m_insert.prepare(QStringLiteral("INSERT INTO visit (member, tid, name, time_ms, start) "
                                         "VALUES (?, ?, ?, ?, ?)")))
        fail(QStringLiteral("open"), reasonOf(m_insert.lastError()));
    m_lookup = QSqlQuery(m_db);
    m_lookup.setForwardOnly(true);
    if (!m_lookup.prepare(
            QStringLiteral("SELECT tid, last_ms, visits FROM friend_summary WHERE member = ?")))
        fail(QStringLiteral("open"), reasonOf(m_lookup.lastError()));
    m_lookupOne = QSqlQuery(m_db);
    m_lookupOne.setForwardOnly(true);
    if (!m_lookupOne.prepare(QStringLiteral(
            "SELECT last_ms, visits FROM friend_summary WHERE member = ? AND tid = ?")))
        fail(QStringLiteral("open"), reasonOf(m_lookupOne.lastError()));
}

void VisitHistory::insert(const Visit &visit)
{
    m_insert.bindValue(0, blob(visit.memberId));
    m_insert.bindValue(1, blob(visit.tid));
    m_insert.bindValue(2, blob(visit.name));
    m_insert.bindValue(3, visit.utcMs);
    m_insert.bindValue(4, visitStartText(visit.start));
    if (!m_insert.exec())
        fail(QStringLiteral("record a visit in"), reasonOf(m_insert.lastError()));
}

void VisitHistory::record(const Visit &visit)
{
    insert(visit);
}

void VisitHistory::recordAll(const QList<Visit> &visits)
{
    recordMany(visits.size(), [&visits](qsizetype i) { return visits[i]; });
}

void VisitHistory::recordMany(qsizetype count, const std::function<Visit(qsizetype)> &visitAt)
{
    // A long batch spills pages out of a small cache into the WAL again and
    // again; a bigger one for the batch's time keeps it to one write each.
    QSqlQuery cache(m_db);
    cache.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kBatchCacheKiB));
    const auto restoreCache = qScopeGuard(
        [&cache] { cache.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB)); });
    if (!m_db.transaction())
        fail(QStringLiteral("record visits in"), reasonOf(m_db.lastError()));
    try {
        for (qsizetype i = 0; i < count; ++i)
            insert(visitAt(i));
    } catch (const Error &) {
        m_db.rollback();
        throw;
    }
    if (!m_db.commit())
        fail(QStringLiteral("record visits in"), reasonOf(m_db.lastError()));
}

QHash<QByteArray, VisitSummary> VisitHistory::lookup(
    const QByteArray &memberId, const QList<QByteArray> &tids)
{
    QHash<QByteArray, VisitSummary> found;
    if (tids.size() < kOneByOne) {
        for (const QByteArray &tid : tids) {
            m_lookupOne.bindValue(0, blob(memberId));
            m_lookupOne.bindValue(1, blob(tid));
            if (!m_lookupOne.exec())
                fail(QStringLiteral("read"), reasonOf(m_lookupOne.lastError()));
            if (m_lookupOne.next())
                found.insert(
                    tid, { m_lookupOne.value(0).toLongLong(), m_lookupOne.value(1).toInt() });
            m_lookupOne.finish();
        }
        return found;
    }
    // One pass over the member's friends: for a long list far cheaper than
    // one query per row.
    const QSet<QByteArray> wanted(tids.begin(), tids.end());
    m_lookup.bindValue(0, blob(memberId));
    if (!m_lookup.exec())
        fail(QStringLiteral("read"), reasonOf(m_lookup.lastError()));
    while (m_lookup.next()) {
        const QByteArray tid = m_lookup.value(0).toByteArray();
        if (wanted.contains(tid))
            found.insert(tid, { m_lookup.value(1).toLongLong(), m_lookup.value(2).toInt() });
    }
    const QSqlError error = m_lookup.lastError();
    m_lookup.finish();
    if (error.isValid())
        fail(QStringLiteral("read"), reasonOf(error));
    return found;
}

void VisitHistory::exportCsv(QIODevice *out)
{
    const auto write = [&](const QByteArray &bytes) {
        if (out->write(bytes) != bytes.size())
            fail(QStringLiteral("export"), out->errorString());
    };
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT member, tid, name, time_ms, start FROM visit ORDER BY time_ms, id")))
        fail(QStringLiteral("export"), reasonOf(query.lastError()));
    write(historycsv::header());
    while (query.next()) {
        const QString startText = query.value(4).toString();
        const std::optional<VisitStart> start = visitStartFromText(startText);
        if (!start)
            fail(QStringLiteral("export"),
                QStringLiteral("a visit has an unknown start \"%1\"").arg(startText));
        write(historycsv::line({ query.value(0).toByteArray(), query.value(1).toByteArray(),
            query.value(2).toByteArray(), query.value(3).toLongLong(), *start }));
    }
    if (query.lastError().isValid())
        fail(QStringLiteral("export"), reasonOf(query.lastError()));
}

void VisitHistory::fail(const QString &what, const QString &reason) const
{
    throw Error(QStringLiteral("Cannot %1 the visit history \"%2\": %3").arg(what, m_path, reason));
}

} // namespace pevo
