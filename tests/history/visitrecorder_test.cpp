#include "history/visitrecorder.h"
#include "tests/history/rawdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using pevo::Visit;
using pevo::VisitRecorder;
using pevo::VisitStart;
using pevo::VisitSummary;
using pevo::test::RawDatabase;

class VisitRecorderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_reports;

    QString path() const { return m_dir.filePath(QStringLiteral("peVO-history.sqlite")); }
    VisitRecorder recorder()
    {
        return VisitRecorder(
            m_dir.path(), [this](const QString &message) { m_reports << message; });
    }
    static Visit visit(qint64 time) { return { "me", "12345678", "n", time, VisitStart::Random }; }

private slots:
    void init()
    {
        m_reports.clear();
        QFile::remove(path());
    }

    void recordsAndLooksUpWithoutReporting()
    {
        auto history = recorder();
        QVERIFY(history.record(visit(5)));
        QVERIFY(history.record(visit(7)));
        QCOMPARE(history.lookup("me", { "12345678" }).value("12345678"), (VisitSummary { 7, 2 }));
        QVERIFY(m_reports.isEmpty());
        QVERIFY(!history.hasFailed());
    }

    void aDamagedFileIsReportedOnceAndKept()
    {
        const QByteArray garbage(2048, '\x5A');
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        auto history = recorder();
        QVERIFY(!history.record(visit(1)));
        QVERIFY(!history.record(visit(2)));
        QVERIFY(history.lookup("me", { "12345678" }).isEmpty());
        QCOMPARE(m_reports.size(), 1);
        QVERIFY2(m_reports.first().contains(path()), qPrintable(m_reports.first()));
        QVERIFY(history.hasFailed());
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }

    void aLockIsReportedOnceAndLaterVisitsGetThrough()
    {
        auto history = recorder();
        QVERIFY(history.record(visit(1)));
        {
            RawDatabase other(path());
            other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            QVERIFY(!history.record(visit(2)));
            QVERIFY(!history.record(visit(3)));
            other.exec(QStringLiteral("COMMIT"));
        }
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(history.record(visit(4)));
        QCOMPARE(history.lookup("me", { "12345678" }).value("12345678"), (VisitSummary { 4, 2 }));
        QCOMPARE(m_reports.size(), 1);
    }
};

QTEST_GUILESS_MAIN(VisitRecorderTest)
#include "visitrecorder_test.moc"
