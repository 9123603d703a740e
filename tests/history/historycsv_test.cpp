#include "history/historycsv.h"
#include "platform/codepage.h"

#include <QTest>

using pevo::VisitStart;

class HistoryCsvTest : public QObject {
    Q_OBJECT

private slots:
    void fieldsAreGuardedAndQuotedOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("plain") << "abc 1" << QByteArray("abc 1");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("comma") << "a,b" << QByteArray("\"a,b\"");
        QTest::newRow("quote") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("only a quote") << "\"" << QByteArray("\"\"\"\"");
        QTest::newRow("LF") << "a\nb" << QByteArray("\"a\nb\"");
        QTest::newRow("CR") << "a\rb" << QByteArray("\"a\rb\"");
        QTest::newRow("Hangul") << "하늘" << QByteArray("하늘");
        QTest::newRow("formula") << "=1+2" << QByteArray("'=1+2");
        QTest::newRow("plus") << "+82" << QByteArray("'+82");
        QTest::newRow("minus") << "-1" << QByteArray("'-1");
        QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
        QTest::newRow("leading CR, then quoted") << "\r=1" << QByteArray("\"'\r=1\"");
        QTest::newRow("formula with a comma")
            << "=HYPERLINK(\"x\",1)" << QByteArray("\"'=HYPERLINK(\"\"x\"\",1)\"");
        QTest::newRow("starter further in") << "a=b-c" << QByteArray("a=b-c");
        QTest::newRow("blank first") << " =1" << QByteArray(" =1");
        QTest::newRow("leading LF") << "\n=1" << QByteArray("\"\n=1\"");
    }

    void fieldsAreGuardedAndQuotedOnlyWhenNeeded()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, field);
        QCOMPARE(pevo::historycsv::field(value), field);
    }

    // The name shown as the lists show it, guarded and quoted as a cell,
    // and the bytes the page wrote, exactly, in the last column.
    void namesAsShownWithTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<QByteArray>("hex");
        const auto cp949
            = [](const char *text) { return pevo::cp949::fromUnicode(QString::fromUtf8(text)); };
        QTest::newRow("Hangul") << cp949("김철수") << QByteArray("김철수")
                                << QByteArray("B1E8C3B6BCF6");
        QTest::newRow("character reference")
            << cp949("톰&amp;제리(김태민)") << QByteArray("톰&제리(김태민)")
            << QByteArray("C5E826616D703BC1A6B8AE28B1E8C5C2B9CE29");
        QTest::newRow("numeric references") << QByteArray("&#54616;&#xB298;") << QByteArray("하늘")
                                            << QByteArray("262335343631363B262378423239383B");
        QTest::newRow("formula") << QByteArray("=cmd|' /C calc'!A0")
                                 << QByteArray("'=cmd|' /C calc'!A0")
                                 << QByteArray("3D636D647C27202F432063616C6327214130");
        QTest::newRow("formula behind a reference")
            << QByteArray("&#61;1+1") << QByteArray("'=1+1") << QByteArray("262336313B312B31");
        QTest::newRow("plus") << QByteArray("+1") << QByteArray("'+1") << QByteArray("2B31");
        QTest::newRow("at") << QByteArray("@x") << QByteArray("'@x") << QByteArray("4078");
        QTest::newRow("tab") << QByteArray("\tx") << QByteArray("'\tx") << QByteArray("0978");
        QTest::newRow("quotes and a comma")
            << QByteArray("a \"b\", c") << QByteArray("\"a \"\"b\"\", c\"")
            << QByteArray("61202262222C2063");
        QTest::newRow("CR LF inside")
            << QByteArray("a\r\nb") << QByteArray("\"a\r\nb\"") << QByteArray("610D0A62");
        QTest::newRow("not CP949")
            << QByteArray("a\xFF", 2) << QByteArray("a\xEF\xBF\xBD") << QByteArray("61FF");
        QTest::newRow("empty") << QByteArray("") << QByteArray() << QByteArray();
    }

    void namesAsShownWithTheirBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, shown);
        QFETCH(QByteArray, hex);
        const QByteArray line = pevo::historycsv::line(
            { "20061004", "12345678", name, 1797446280000, VisitStart::Next }, QTimeZone(9 * 3600));
        QCOMPARE(line,
            "20061004,12345678," + shown + ",2026-12-17T03:38:00.000+09:00,next," + hex + "\r\n");
    }

    void timeIsLocalWithItsOffset_data()
    {
        QTest::addColumn<qint64>("utcMs");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QByteArray>("time");
        const qint64 at = 1797446280123; // 2026-12-16 18:38:00.123 UTC
        QTest::newRow("Seoul") << at << QTimeZone(9 * 3600)
                               << QByteArray("2026-12-17T03:38:00.123+09:00");
        QTest::newRow("UTC") << at << QTimeZone::utc()
                             << QByteArray("2026-12-16T18:38:00.123+00:00");
        QTest::newRow("half an hour behind")
            << at << QTimeZone(-(3 * 3600 + 1800)) << QByteArray("2026-12-16T15:08:00.123-03:30");
        QTest::newRow("epoch") << qint64(0) << QTimeZone::utc()
                               << QByteArray("1970-01-01T00:00:00.000+00:00");
        QTest::newRow("before the epoch")
            << qint64(-1) << QTimeZone(9 * 3600) << QByteArray("1970-01-01T08:59:59.999+09:00");
    }

    void timeIsLocalWithItsOffset()
    {
        QFETCH(qint64, utcMs);
        QFETCH(QTimeZone, zone);
        QFETCH(QByteArray, time);
        QCOMPARE(pevo::historycsv::isoTime(utcMs, zone), time);
    }

    void summerTimeChangesTheOffset()
    {
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("no time zone data");
        QCOMPARE(pevo::historycsv::isoTime(1782900000000, berlin),
            QByteArray("2026-07-01T12:00:00.000+02:00"));
        QCOMPARE(pevo::historycsv::isoTime(1798023600000, berlin),
            QByteArray("2026-12-23T12:00:00.000+01:00"));
    }

    void headerBeginsWithTheByteOrderMark()
    {
        QCOMPARE(pevo::historycsv::header(),
            QByteArray("\xEF\xBB\xBFmember_id,friend_tid,name,time,how,name_cp949_hex\r\n"));
    }
};

QTEST_GUILESS_MAIN(HistoryCsvTest)
#include "historycsv_test.moc"
