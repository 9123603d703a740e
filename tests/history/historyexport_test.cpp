#include "history/historyexport.h"
#include "history/visithistory.h"
#include "platform/error.h"
#include "tests/storage/filesizelimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using pevo::Error;
using pevo::VisitHistory;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class HistoryExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_target;

    QString historyPath() const
    {
        return QDir(m_folder).filePath(QStringLiteral("peVO-history.sqlite"));
    }

private slots:
    void init()
    {
        m_folder = m_dir.filePath(QString::number(qHash(QTest::currentTestFunction())));
        QVERIFY(QDir().mkpath(m_folder));
        m_target = m_dir.filePath(QStringLiteral("out-%1.csv").arg(QTest::currentTestFunction()));
    }

    void writesWhatTheHistoryHolds()
    {
        const auto history = VisitHistory::open(m_folder);
        history->record({ "1", "2", "\xC7\xCF\xB4\xC3", 0, pevo::VisitStart::Menu });
        QBuffer expected;
        expected.open(QIODevice::WriteOnly);
        history->exportCsv(&expected);
        pevo::exportHistory(m_folder, m_target);
        QCOMPARE(readAll(m_target), expected.data());
        QCOMPARE(QFile::permissions(m_target),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QVERIFY(expected.data().endsWith("1,2,하늘,1970-01-01T00:00:00.000Z,menu\r\n"));
    }

    void noHistoryGivesTheHeaderAndCreatesNone()
    {
        pevo::exportHistory(m_folder, m_target);
        QCOMPARE(readAll(m_target), QByteArray("member_id,friend_tid,name,time,how\r\n"));
        QVERIFY(!QFile::exists(historyPath()));
    }

    void aDamagedHistoryLeavesTheTargetAsItWas()
    {
        writeAll(historyPath(), QByteArray(1024, '\x01'));
        writeAll(m_target, "old");
        QVERIFY_THROWS_EXCEPTION(Error, pevo::exportHistory(m_folder, m_target));
        QCOMPARE(readAll(m_target), QByteArray("old"));
    }

    void aFailedWriteLeavesTheTargetAsItWas()
    {
        const auto history = VisitHistory::open(m_folder);
        for (int i = 0; i < 50; ++i)
            history->record({ "1", "2", "name", i, pevo::VisitStart::Random });
        writeAll(m_target, "old");
        {
            const storage_test::FileSizeLimit limit(100);
            QVERIFY(limit.active());
            try {
                pevo::exportHistory(m_folder, m_target);
                QFAIL("the export did not fail");
            } catch (const Error &error) {
                QVERIFY2(error.message().contains(m_target), error.what());
            }
        }
        QCOMPARE(readAll(m_target), QByteArray("old"));
    }

    void aDashWritesToStandardOutput()
    {
        VisitHistory::open(m_folder)->record({ "1", "2", "n", 0, pevo::VisitStart::Enter });
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        QFile out(m_target);
        QVERIFY(out.open(QIODevice::WriteOnly));
        ::dup2(out.handle(), STDOUT_FILENO);
        QString failure;
        try {
            pevo::exportHistory(m_folder, QStringLiteral("-"));
        } catch (const Error &error) {
            failure = error.message();
        }
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        QCOMPARE(failure, QString());
        QCOMPARE(readAll(m_target),
            QByteArray("member_id,friend_tid,name,time,how\r\n"
                       "1,2,n,1970-01-01T00:00:00.000Z,enter\r\n"));
    }

    void aTargetInAMissingFolderIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(
            Error, pevo::exportHistory(m_folder, m_dir.filePath(QStringLiteral("none/out.csv"))));
    }
};

QTEST_GUILESS_MAIN(HistoryExportTest)
#include "historyexport_test.moc"
