#include "lists/displayname.h"

#include <QTest>

class DisplayNameTest : public QObject {
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("가나다(라마바)")
                               << QStringLiteral("가나다(라마바)");
        QTest::newRow("amp") << QStringLiteral("톰&amp;제리(김태민)")
                             << QStringLiteral("톰&제리(김태민)");
        QTest::newRow("all named")
            << QStringLiteral("&lt;&gt;&quot;&apos;&nbsp;&amp;") << QStringLiteral("<>\"'\u00A0&");
        QTest::newRow("decimal") << QStringLiteral("&#54168;&#48372;") << QStringLiteral("페보");
        QTest::newRow("hex either case")
            << QStringLiteral("&#xD398;&#XBCF4;") << QStringLiteral("페보");
        QTest::newRow("beyond the BMP")
            << QStringLiteral("&#128512;") << QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("one pass only") << QStringLiteral("&amp;lt;") << QStringLiteral("&lt;");
        QTest::newRow("unknown name")
            << QStringLiteral("&copy;&AMP;") << QStringLiteral("&copy;&AMP;");
        QTest::newRow("unterminated") << QStringLiteral("a&amp b") << QStringLiteral("a&amp b");
        QTest::newRow("bare ampersands") << QStringLiteral("&&;&") << QStringLiteral("&&;&");
        QTest::newRow("no digits") << QStringLiteral("&#;&#x;") << QStringLiteral("&#;&#x;");
        QTest::newRow("not digits") << QStringLiteral("&#12a;&#xG1;&#+65;&# 65;")
                                    << QStringLiteral("&#12a;&#xG1;&#+65;&# 65;");
        QTest::newRow("zero, surrogate, too large")
            << QStringLiteral("&#0;&#xD800;&#x110000;&#99999999;")
            << QStringLiteral("&#0;&#xD800;&#x110000;&#99999999;");
        QTest::newRow("reference after a stray ampersand")
            << QStringLiteral("a & b &amp; c") << QStringLiteral("a & b & c");
        QTest::newRow("empty") << QString() << QString();
    }

    void decode()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(pevo::decodeCharacterReferences(text), shown);
    }
};

QTEST_GUILESS_MAIN(DisplayNameTest)
#include "displayname_test.moc"
