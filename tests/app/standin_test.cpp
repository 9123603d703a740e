#include "app/standin.h"

#include <QTcpServer>
#include <QTest>
#include <memory>

using pevo::Endpoints;
using pevo::StandIn;

namespace {

// Listening on port 0 lets the system choose a port, and the server closes on return so that the
// service can take it. Gives 0 when listening fails. Nothing reserves the number, so two calls may
// return the same one.
int freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

Endpoints loopback(int portal, int miniHome)
{
    return { "http://127.0.0.1:" + QByteArray::number(portal),
        "http://127.0.0.1:" + QByteArray::number(miniHome), {}, "20061004" };
}

const QString kService = QStringLiteral(PEVO_SERVICE_BINARY);
const QString kMembers = QStringLiteral(PEVO_TEST_DATA "/members.tsv");

} // namespace

class StandInTest : public QObject {
    Q_OBJECT

private slots:
    void portsOf_data()
    {
        QTest::addColumn<QByteArray>("portal");
        QTest::addColumn<QByteArray>("miniHome");
        QTest::addColumn<int>("portalPort"); // 0: not the stand-in's
        QTest::newRow("the build's default")
            << QByteArray("http://127.0.0.1:8049") << QByteArray("http://127.0.0.1:8050") << 8049;
        QTest::newRow("localhost")
            << QByteArray("http://localhost:1") << QByteArray("http://localhost:2") << 1;
        QTest::newRow("real service")
            << QByteArray("http://portal.example") << QByteArray("http://minihome.example") << 0;
        QTest::newRow("no port") << QByteArray("http://127.0.0.1")
                                 << QByteArray("http://127.0.0.1:8050") << 0;
        QTest::newRow("https") << QByteArray("https://127.0.0.1:8049")
                               << QByteArray("https://127.0.0.1:8050") << 0;
        QTest::newRow("one of two elsewhere")
            << QByteArray("http://127.0.0.1:8049") << QByteArray("http://minihome.example:80") << 0;
        QTest::newRow("one port for both")
            << QByteArray("http://127.0.0.1:8049") << QByteArray("http://127.0.0.1:8049") << 0;
    }

    void portsOf()
    {
        QFETCH(QByteArray, portal);
        QFETCH(QByteArray, miniHome);
        QFETCH(int, portalPort);
        const auto ports = StandIn::portsOf({ portal, miniHome, {}, {} });
        // A portalPort of 0 stands for "no result": the https row expects an empty optional, while
        // the default row expects 8049.
        QCOMPARE(ports.has_value(), portalPort != 0);
        if (ports)
            QCOMPARE(ports->portal, portalPort);
    }

    void startsAndStopsWithTheProgram()
    {
        const int portal = freePort();
        const int miniHome = freePort();
        QVERIFY(portal && miniHome && portal != miniHome);
        auto standIn = std::make_unique<StandIn>();
        const QString said = standIn->start(loopback(portal, miniHome), kService, kMembers);
        QVERIFY2(standIn->isRunning(), qPrintable(said));
        // Probed without waiting, so start() may return only once both ports accept connections.
        // In the same way, destroying the object has to stop the service before reset() returns.
        QVERIFY(StandIn::listening(portal));
        QVERIFY(StandIn::listening(miniHome));
        standIn.reset();
        QVERIFY(!StandIn::listening(portal));
        QVERIFY(!StandIn::listening(miniHome));
    }

    void startsNothing_data()
    {
        QTest::addColumn<bool>("portalTaken");
        QTest::addColumn<bool>("foreign");
        QTest::newRow("portal port taken") << true << false;
        QTest::newRow("other endpoints") << false << true;
    }

    void startsNothing()
    {
        QFETCH(bool, portalTaken);
        QFETCH(bool, foreign);
        // Keeps listening until the test ends, so in the first row the portal port stays occupied
        // throughout.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        const int miniHome = freePort();
        const int portal = portalTaken ? taken.serverPort() : freePort();
        const Endpoints endpoints = foreign
            ? Endpoints { "http://portal.example", "http://minihome.example", {}, {} }
            : loopback(portal, miniHome);
        StandIn standIn;
        standIn.start(endpoints, kService, kMembers);
        QVERIFY(!standIn.isRunning());
        // A taken portal port must not leave the service half started on the other, free port.
        QVERIFY(!StandIn::listening(miniHome));
    }
};

QTEST_GUILESS_MAIN(StandInTest)
#include "standin_test.moc"
