#include "history/visithistory.h"
#include "platform/error.h"
#include "tests/history/rawdatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using pevo::Error;
using pevo::Visit;
using pevo::VisitHistory;
using pevo::VisitStart;
using pevo::VisitSummary;
using pevo::test::RawDatabase;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

int modeOf(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

} // namespace

class VisitHistoryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("peVO-history.sqlite")); }

private slots:
    void init()
    {
        QDir dir(m_dir.path());
        for (const QString &name : dir.entryList(QDir::Files))
            QVERIFY(dir.remove(name));
    }

    void newFileIsPrivateVersionedAndInWalMode()
    {
        {
            const auto history = VisitHistory::open(m_dir.path());
            QCOMPARE(history->filePath(), path());
            history->record({ "m", "t", "n", 1, VisitStart::Random });
            QCOMPARE(modeOf(path()), 0600);
            QCOMPARE(modeOf(path() + QStringLiteral("-wal")), 0600);
            QCOMPARE(modeOf(path() + QStringLiteral("-shm")), 0600);
        }
        RawDatabase raw(path());
        QCOMPARE(raw.exec(QStringLiteral("PRAGMA user_version")).toInt(), 1);
        QCOMPARE(raw.exec(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(raw.exec(QStringLiteral("SELECT count(*) FROM visit")).toInt(), 1);
    }

    void anExistingFileKeepsItsPermissions()
    {
        writeAll(path(), {});
        QVERIFY(
            QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        VisitHistory::open(m_dir.path());
        QCOMPARE(modeOf(path()), 0640);
    }

    // An empty file is version 0; a file this version wrote opens with its
    // visits. Both the schema steps and the reopening are covered.
    void opensEmptyAndCurrentFiles()
    {
        writeAll(path(), {});
        const Visit visit { "m", "t", "n", 1765800000123, VisitStart::Menu };
        VisitHistory::open(m_dir.path())->record(visit);
        const auto history = VisitHistory::open(m_dir.path());
        const auto found = history->lookup("m", { "t" });
        QCOMPARE(found.value("t"), (VisitSummary { visit.utcMs, 1 }));
    }

    void refusesAFileFromANewerVersionUntouched()
    {
        {
            RawDatabase raw(path());
            raw.exec(QStringLiteral("CREATE TABLE later (x)"));
            raw.exec(QStringLiteral("PRAGMA user_version = 2"));
        }
        const QByteArray before = readAll(path());
        QVERIFY(!before.isEmpty());
        try {
            VisitHistory::open(m_dir.path());
            QFAIL("a newer file was opened");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(QStringLiteral("newer version")), error.what());
            QVERIFY2(error.message().contains(path()), error.what());
        }
        QCOMPARE(readAll(path()), before);
    }

    void refusesADamagedFileUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray(4096, '\xA5');
        QTest::newRow("text") << QByteArray("member,tid\r\n1,2\r\n");
        QByteArray header("SQLite format 3", 16);
        header.append(QByteArray(4080, '\x7F'));
        QTest::newRow("header then garbage") << header;
    }

    void refusesAnotherDatabaseUntouched()
    {
        {
            RawDatabase raw(path());
            raw.exec(QStringLiteral("CREATE TABLE visit (x)"));
        }
        const QByteArray before = readAll(path());
        try {
            VisitHistory::open(m_dir.path());
            QFAIL("another database was opened");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(QStringLiteral("not a visit history")), error.what());
        }
        QCOMPARE(readAll(path()), before);
    }

    void refusesADamagedFileUntouched()
    {
        QFETCH(QByteArray, bytes);
        writeAll(path(), bytes);
        try {
            VisitHistory::open(m_dir.path());
            QFAIL("a damaged file was opened");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(path()), error.what());
        }
        QCOMPARE(readAll(path()), bytes);
    }

    void aMissingFolderIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(Error, VisitHistory::open(m_dir.filePath(QStringLiteral("none"))));
    }

    void aLockedFileRefusesAVisitUntilItIsFree()
    {
        const auto history = VisitHistory::open(m_dir.path());
        {
            RawDatabase other(path());
            other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            try {
                history->record({ "m", "t", "n", 1, VisitStart::Enter });
                QFAIL("a visit was written into a locked file");
            } catch (const Error &error) {
                QVERIFY2(error.message().contains(QStringLiteral("locked")), error.what());
            }
            other.exec(QStringLiteral("COMMIT"));
        }
        history->record({ "m", "t", "n", 2, VisitStart::Enter });
        QCOMPARE(history->lookup("m", { "t" }).value("t"), (VisitSummary { 2, 1 }));
    }

    void looksUpLastVisitAndCountPerFriendOfOneMember()
    {
        const auto history = VisitHistory::open(m_dir.path());
        const QByteArray broken("\xB0\xA1\xFF", 3);
        history->recordAll({
            { "me", "1", broken, 300, VisitStart::Random },
            { "me", "1", broken, 100, VisitStart::DoubleClick },
            { "me", "2", "", 200, VisitStart::Enter },
            { "other", "2", "x", 900, VisitStart::Menu },
            { "other", "3", "y", 900, VisitStart::Menu },
        });
        const auto found = history->lookup("me", { "1", "2", "3", "4" });
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.value("1"), (VisitSummary { 300, 2 }));
        QCOMPARE(found.value("2"), (VisitSummary { 200, 1 }));
        QVERIFY(history->lookup("", { "1" }).isEmpty());

        // The bytes come back as they went in, invalid CP949 and empty ones too.
        RawDatabase raw(path());
        QCOMPARE(
            raw.exec(QStringLiteral("SELECT name FROM visit WHERE time_ms = 300")).toByteArray(),
            broken);
        QCOMPARE(
            raw.exec(QStringLiteral("SELECT length(name) FROM visit WHERE time_ms = 200")).toInt(),
            0);

        // Visits deleted with another tool no longer count.
        raw.exec(QStringLiteral("DELETE FROM visit WHERE time_ms = 300"));
        raw.exec(QStringLiteral("DELETE FROM visit WHERE time_ms = 200"));
        const auto left = history->lookup("me", { "1", "2" });
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.value("1"), (VisitSummary { 100, 1 }));
    }

    // A few friends are looked up one by one, a long list in one pass.
    void looksUpShortAndLongListsAlike_data()
    {
        QTest::addColumn<int>("friends");
        QTest::newRow("one") << 1;
        QTest::newRow("a few") << 5;
        QTest::newRow("a long list") << 300;
    }

    void looksUpShortAndLongListsAlike()
    {
        QFETCH(int, friends);
        const auto history = VisitHistory::open(m_dir.path());
        // Friend i visited i % 3 times, last at time i * 10 + 2.
        QList<Visit> visits;
        for (int i = 0; i < 300; ++i) {
            for (int n = 0; n < i % 3; ++n)
                visits.append(
                    { "me", QByteArray::number(i), "n", i * 10 + n + 1, VisitStart::Random });
            visits.append({ "other", QByteArray::number(i), "n", 99999, VisitStart::Random });
        }
        history->recordAll(visits);
        QList<QByteArray> tids;
        for (int i = 0; i < friends; ++i)
            tids.append(QByteArray::number(299 - i));
        tids.append("unknown");
        const auto found = history->lookup("me", tids);
        int expected = 0;
        for (int i = 299; i > 299 - friends; --i) {
            if (i % 3 == 0) {
                QVERIFY(!found.contains(QByteArray::number(i)));
                continue;
            }
            ++expected;
            QCOMPARE(found.value(QByteArray::number(i)), (VisitSummary { i * 10 + i % 3, i % 3 }));
        }
        QCOMPARE(found.size(), expected);
    }

    void exportsEveryVisitInTimeOrderAsCsv()
    {
        const auto history = VisitHistory::open(m_dir.path());
        // 김철수 and 하늘 in CP949; names with a comma, a quote and a line break.
        history->recordAll({
            { "20061004", "12345678", "\xC7\xCF\xB4\xC3, \"sky\"", 1765800000999,
                VisitStart::Menu },
            { "20061004", "87654321", "\xB1\xE8\xC3\xB6\xBC\xF6", 1765800000000,
                VisitStart::Random },
            { "20061004", "11112222", "a\r\nb", 1765886400001, VisitStart::DoubleClick },
            { "20061004", "11112222", "plain", 1765886400001, VisitStart::Enter },
        });
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        history->exportCsv(&out);
        const QByteArray expected = "member_id,friend_tid,name,time,how\r\n"
                                    "20061004,87654321,김철수,2025-12-15T12:00:00.000Z,random\r\n"
                                    "20061004,12345678,\"하늘, \"\"sky\"\"\","
                                    "2025-12-15T12:00:00.999Z,menu\r\n"
                                    "20061004,11112222,\"a\r\nb\",2025-12-16T12:00:00.001Z,"
                                    "double-click\r\n"
                                    "20061004,11112222,plain,2025-12-16T12:00:00.001Z,enter\r\n";
        QCOMPARE(out.data(), expected);
    }

    void anEmptyHistoryExportsTheHeader()
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        VisitHistory::open(m_dir.path())->exportCsv(&out);
        QCOMPARE(out.data(), QByteArray("member_id,friend_tid,name,time,how\r\n"));
    }

    void aFailedExportWriteIsAnError()
    {
        QBuffer out;
        out.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(Error, VisitHistory::open(m_dir.path())->exportCsv(&out));
    }
};

QTEST_GUILESS_MAIN(VisitHistoryTest)
#include "visithistory_test.moc"
