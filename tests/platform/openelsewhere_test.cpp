#include "platform/browser/openelsewhere.h"

#include <QScopeGuard>
#include <QTest>
#include <QWidget>

using namespace pevo;

// "기본 브라우저에서 열기": what reaches the desktop's browser, and what the
// user is told when nothing can.
class OpenElsewhereTest : public QObject {
    Q_OBJECT

private slots:
    void handsOverOrTellsWhy_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<bool>("openerAgrees");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<QString>("told"); // the start of the message, empty for none
        const QString base = QStringLiteral("http://127.0.0.1:8050/pims/main/pims_main.asp?q=");
        const auto sized
            = [&](qsizetype bytes) { return QUrl(base + QString(bytes - base.size(), u'a')); };
        QTest::newRow("an address")
            << QUrl(base + QStringLiteral("1")) << true << true << QString();
        QTest::newRow("the longest the system takes")
            << sized(kMaxExternalAddressBytes) << true << true << QString();
        QTest::newRow("one byte longer") << sized(kMaxExternalAddressBytes + 1) << true << false
                                         << QStringLiteral("주소가 너무 길어서(131072바이트)");
        QTest::newRow("a megabyte") << sized(1024 * 1024) << true << false
                                    << QStringLiteral("주소가 너무 길어서(1048576바이트)");
        QTest::newRow("the desktop refuses it")
            << QUrl(base + QStringLiteral("1")) << false << true
            << QStringLiteral("기본 브라우저를 찾지 못해 주소를 열 수 없습니다:\n");
        QTest::newRow("the desktop refuses the longest")
            << sized(kMaxExternalAddressBytes) << false << true
            << QStringLiteral("기본 브라우저를 찾지 못해 주소를 열 수 없습니다:\n");
    }

    void handsOverOrTellsWhy()
    {
        QFETCH(QUrl, address);
        QFETCH(bool, openerAgrees);
        QFETCH(bool, handedOver);
        QFETCH(QString, told);
        QList<QUrl> opened;
        const ExternalOpener previousOpener
            = setExternalOpener([&](const QUrl &url) { return opened.append(url), openerAgrees; });
        QStringList messages;
        QWidget view;
        QWidget *reportedFrom = nullptr;
        const OpenFailureReport previousReport
            = setOpenFailureReport([&](QWidget *from, const QString &message) {
                  reportedFrom = from;
                  messages.append(message);
              });
        const auto restore = qScopeGuard([&] {
            setExternalOpener(previousOpener);
            setOpenFailureReport(previousReport);
        });

        const bool ok = openElsewhere(&view, address);

        QCOMPARE(ok, handedOver && openerAgrees);
        QCOMPARE(opened, handedOver ? QList<QUrl> { address } : QList<QUrl>());
        if (told.isEmpty()) {
            QCOMPARE(messages, QStringList());
        } else {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith(told), qPrintable(messages.first()));
            QVERIFY(messages.first().size() < 400);
            QCOMPARE(reportedFrom, &view);
        }
    }
};

QTEST_MAIN(OpenElsewhereTest)
#include "openelsewhere_test.moc"
