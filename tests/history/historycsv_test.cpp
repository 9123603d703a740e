#include "history/historycsv.h"

#include <QTest>

class HistoryCsvTest : public QObject {
    Q_OBJECT

private slots:
    void fieldsAreQuotedOnlyWhenNeeded_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("plain") << QByteArray("abc 1") << QByteArray("abc 1");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("comma") << QByteArray("a,b") << QByteArray("\"a,b\"");
        QTest::newRow("quote") << QByteArray("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("only a quote") << QByteArray("\"") << QByteArray("\"\"\"\"");
        QTest::newRow("LF") << QByteArray("a\nb") << QByteArray("\"a\nb\"");
        QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("\"a\rb\"");
        QTest::newRow("Hangul") << QByteArray("하늘") << QByteArray("하늘");
    }

    void fieldsAreQuotedOnlyWhenNeeded()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, field);
        QCOMPARE(pevo::historycsv::field(value), field);
    }

    void invalidCp949BytesBecomeReplacementCharacters()
    {
        const QByteArray line = pevo::historycsv::line(
            { "1", "2", QByteArray("a\xFF", 2), 0, pevo::VisitStart::Random });
        QCOMPARE(line, QByteArray("1,2,a\xEF\xBF\xBD,1970-01-01T00:00:00.000Z,random\r\n"));
    }
};

QTEST_GUILESS_MAIN(HistoryCsvTest)
#include "historycsv_test.moc"
