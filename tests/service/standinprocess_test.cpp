#include "service/standinprocess.h"

#include <QTcpSocket>
#include <QTest>

using pevo::StandInProcess;

namespace {

const QString kService = QStringLiteral(PEVO_SERVICE_EXECUTABLE);
const QString kMembers = QStringLiteral(PEVO_SERVICE_TEST_DATA);

bool listening(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return socket.waitForConnected(1000);
}

} // namespace

class StandInProcessTest : public QObject {
    Q_OBJECT

private slots:
    void startsOnFreePortsAndStops()
    {
        StandInProcess process;
        const QString problem = process.start(kService,
            { QStringLiteral("--data"), kMembers, QStringLiteral("--portal-port"),
                QStringLiteral("0"), QStringLiteral("--minihome-port"), QStringLiteral("0") });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(process.isRunning());
        const int portal = process.portalPort();
        const int miniHome = process.miniHomePort();
        QVERIFY(portal > 0 && miniHome > 0 && portal != miniHome);
        QCOMPARE(process.portalBase(), "http://127.0.0.1:" + QByteArray::number(portal));
        QCOMPARE(process.miniHomeBase(), "http://127.0.0.1:" + QByteArray::number(miniHome));
        QVERIFY(listening(portal));
        QVERIFY(listening(miniHome));

        process.stop();
        QVERIFY(!process.isRunning());
        QVERIFY(process.portalBase().isEmpty());
        QVERIFY(!listening(portal));
        QVERIFY(!listening(miniHome));
    }

    // Each way a start fails is told, and leaves nothing running.
    void aFailedStartSaysWhy_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("told");
        QTest::newRow("no such program")
            << QStringLiteral("/nonexistent/pevo-service") << QStringList() << 5000
            << QStringLiteral("could not be started");
        QTest::newRow("ends at once")
            << kService << QStringList { QStringLiteral("--data"), QStringLiteral("/nonexistent") }
            << 5000 << QStringLiteral("ended before it listened (exit code 1)");
        QTest::newRow("says something else")
            << QStringLiteral("/bin/sh")
            << QStringList { QStringLiteral("-c"), QStringLiteral("echo listening; exec sleep 30") }
            << 5000 << QStringLiteral("said \"listening\" instead of");
        QTest::newRow("ports that are no ports")
            << QStringLiteral("/bin/sh")
            << QStringList { QStringLiteral("-c"), QStringLiteral("echo ports 0 x; exec sleep 30") }
            << 5000 << QStringLiteral("said \"ports 0 x\" instead of");
        QTest::newRow("silent") << QStringLiteral(
            "/bin/sh") << QStringList { QStringLiteral("-c"), QStringLiteral("exec sleep 30") }
                                << 300 << QStringLiteral("did not tell its ports within 300 ms");
    }

    void aFailedStartSaysWhy()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, timeoutMs);
        QFETCH(QString, told);
        StandInProcess process;
        const QString problem = process.start(program, arguments, timeoutMs);
        QVERIFY2(problem.contains(told), qPrintable(problem));
        QVERIFY(problem.contains(program));
        QVERIFY(!process.isRunning());
        QVERIFY(process.portalBase().isEmpty());
        QCOMPARE(process.processId(), 0);
    }
};

QTEST_GUILESS_MAIN(StandInProcessTest)
#include "standinprocess_test.moc"
