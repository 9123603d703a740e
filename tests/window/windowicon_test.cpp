#include "window/windowicon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace pevo;

class WindowIconTest : public QObject {
    Q_OBJECT
private slots:
    // First, before anything else here reads an image: left to detect the
    // format, a read loads every image plug-in on the machine at start-up.
    void readsItsImagesWithoutThePlugins()
    {
        QVERIFY(!programIcon().pixmap(QSize(16, 16)).isNull());
        QVERIFY(!programIcon().pixmap(QSize(256, 256)).isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(!maps.readAll().contains("/imageformats/"), "an image plug-in was loaded");
    }

    void pixmapFitsTheRequest_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QString>("sameAsFile");
        QTest::newRow("a file's size") << QSize(16, 16) << QSize(16, 16) << ":/icons/16.png";
        QTest::newRow("the largest file")
            << QSize(256, 256) << QSize(256, 256) << ":/icons/256.png";
        QTest::newRow("between two files") << QSize(20, 20) << QSize(20, 20) << "";
        QTest::newRow("below the smallest") << QSize(8, 8) << QSize(8, 8) << "";
        QTest::newRow("above the largest")
            << QSize(1000, 1000) << QSize(256, 256) << ":/icons/256.png";
        QTest::newRow("not square") << QSize(40, 20) << QSize(20, 20) << "";
        QTest::newRow("empty") << QSize(0, 0) << QSize() << "";
    }

    void pixmapFitsTheRequest()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        QFETCH(QString, sameAsFile);
        QIcon icon = programIcon();
        const QPixmap pixmap = icon.pixmap(requested);
        QCOMPARE(pixmap.isNull(), !expected.isValid());
        if (pixmap.isNull())
            return;
        QCOMPARE(pixmap.size(), expected);
        QCOMPARE(icon.actualSize(requested), expected);
        if (!sameAsFile.isEmpty())
            QCOMPARE(
                pixmap.toImage(), QImage(sameAsFile).convertToFormat(pixmap.toImage().format()));
    }

    void everySizeHasItsFile()
    {
        QIcon icon = programIcon();
        const QList<QSize> sizes = icon.availableSizes();
        QCOMPARE(sizes.size(), 8);
        for (const QSize &size : sizes) {
            QVERIFY2(!QImage(QStringLiteral(":/icons/%1.png").arg(size.width())).isNull(),
                qPrintable(QString::number(size.width())));
            QCOMPARE(icon.pixmap(size).size(), size);
        }
    }

    // Drawn centred in the rectangle, and nowhere else.
    void paintsInsideItsRectangle()
    {
        QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            programIcon().paint(&painter, QRect(16, 16, 40, 20));
        }
        int inside = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (qAlpha(canvas.pixel(x, y)) == 0)
                    continue;
                QVERIFY2(x >= 26 && x < 46 && y >= 16 && y < 36,
                    qPrintable(QStringLiteral("drawn at %1,%2").arg(x).arg(y)));
                ++inside;
            }
        }
        QVERIFY(inside > 0);
    }
};

QTEST_MAIN(WindowIconTest)
#include "windowicon_test.moc"
