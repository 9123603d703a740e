// The page text the friend-page scan sees: the engine's own markup rewritten
// in C++ must equal what a walk over the document gives, on the pages the
// service shows and on markup chosen to break a rewrite.
#include "app/eventdispatcher.h"
#include "platform/browser/embeddedwb.h"
#include "site/controlmarkup.h"
#include "site/myuserid.h"
#include "site/pagetext.h"
#include "tests/support/pagescript.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using namespace pevo;

namespace {

QString runScript(QWebEnginePage &page, const QString &script)
{
    return test::runScriptSync(page, script).value_or(QStringLiteral("<no answer>")).toString();
}

QString referenceScript()
{
    QFile file(QStringLiteral(PEVO_REFERENCE_MARKUP));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString friendPage(int friends)
{
    QString page = QStringLiteral(
        "<html><head><title>일촌</title><script>var myuser_id=\"11111111\";</script></head>"
        "<body><form><select name=onedeg>\n");
    for (int i = 0; i < friends; ++i)
        page += QStringLiteral("<option value=\"/pims/main/pims_main.asp?tid=%1&inmec=ok\">"
                               "친구%2 &amp; 톰(이름%2)</option>\n")
                    .arg(10000000 + i)
                    .arg(i);
    return page + QStringLiteral("</select></form></body></html>");
}

} // namespace

class PageTextTest : public QObject {
    Q_OBJECT

private slots:
    void rewrittenEngineMarkupEqualsTheDocumentWalk_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("friend page") << friendPage(3);
        QTest::newRow("10,000 friends") << friendPage(10000);
        QTest::newRow("attributes") << QStringLiteral(
            "<body><p a=\"x y\" b='q\"q' c=\"it's\" d=\"`\" e=\"<>\" f=\"&amp;&lt;\" g h=\"\" "
            "i=\"&nbsp;\" j=\"tab\tnew\nline\" k=\"\u3000\" l=\"\u00a0x\" =m=\"1\" n\"o=\"2\">"
            "text</p></body>");
        QTest::newRow("text escapes")
            << QStringLiteral("<body>a &amp; b &lt; c &gt; d &nbsp; e \" f '</body>");
        QTest::newRow("raw text") << QStringLiteral(
            "<head><style>a > b { content: \"&amp;\" }</style></head><body>"
            "<script>var a = 1, b = 2, c = 3, d = 0, x; if (a < b && c > d) x = "
            "'<p>';</script><xmp><b>&amp;</b></xmp>"
            "<noscript><p>no</p></noscript><textarea>a < b &amp;</textarea></body>");
        QTest::newRow("comments and void elements") << QStringLiteral(
            "<body><!-- a <b> c --><br><img src=x.gif alt=\"\"><input type=text value=\"a b\">"
            "<hr><table><tr><td>1</td></tr></table></body>");
        QTest::newRow("foreign and template") << QStringLiteral(
            "<body><svg viewBox=\"0 0 1 1\"><foreignObject><p>x</p></foreignObject>"
            "<linearGradient id=g></linearGradient></svg><math><mi>x</mi></math>"
            "<template><p class=t>in</p></template></body>");
        QTest::newRow("Korean and frames") << QStringLiteral(
            "<body><iframe src=\"about:blank\"></iframe><p title=\"가 나\">한글 &#xD55C;</p>"
            "<custom-el data-x=\"1&2\">c</custom-el></body>");
        QTest::newRow("empty body") << QString();
    }

    void rewrittenEngineMarkupEqualsTheDocumentWalk()
    {
        QFETCH(QString, html);
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        bool loaded = false;
        connect(&page, &QWebEnginePage::loadFinished, this, [&] { loaded = true; });
        page.setHtml(html, QUrl(QStringLiteral("http://127.0.0.1/")));
        QVERIFY(test::waitUntil([&] { return loaded; }));
        const QString reference = runScript(page, referenceScript());
        const QString engine
            = runScript(page, QStringLiteral("document.documentElement.innerHTML"));
        QVERIFY(!reference.startsWith(QStringLiteral("<no answer>")));
        // Tag case alone makes the two differ wherever there is an element.
        if (!html.isEmpty())
            QVERIFY(engine != reference);
        const QString rewritten = controlMarkup(engine);
        if (rewritten != reference) {
            qsizetype i = 0;
            while (i < rewritten.size() && i < reference.size() && rewritten[i] == reference[i])
                ++i;
            QFAIL(qPrintable(QStringLiteral("differs at %1:\n rewritten %2\n reference %3")
                                 .arg(i)
                                 .arg(rewritten.mid(qMax(0, i - 40), 100),
                                     reference.mid(qMax(0, i - 40), 100))));
        }
    }

    // The id page is read only as far as the id: on every page the id, and
    // whether there is one, are those of the whole text, which it begins.
    void theIdNeedsOnlyThePageUpToIt_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("friend page, id in the head") << friendPage(3);
        QTest::newRow("10,000 friends") << friendPage(10000);
        QTest::newRow("id after the list") << QStringLiteral(
            "<body><select><option>a</option></select><script>var myuser_id=\"7\";</script>"
            "</body>");
        QTest::newRow("twice: the first counts") << QStringLiteral(
            "<head><script>myuser_id=\"1\";</script></head><body><script>myuser_id=\"2\";"
            "</script></body>");
        QTest::newRow("no marker") << QStringLiteral("<body><p>busy</p></body>");
        QTest::newRow("no end marker")
            << QStringLiteral("<head><script>var myuser_id=\"12</script></head><body>\";</body>");
        QTest::newRow("end before the start")
            << QStringLiteral("<head><script>\";myuser_id=\"3</script></head><body>4\";</body>");
        QTest::newRow("empty id") << QStringLiteral(
            "<head><script>myuser_id=\"\";</script></head><body>x</body>");
        QTest::newRow("in an attribute, rewritten") << QStringLiteral(
            "<body><p title='myuser_id=\"5\";'>a</p><script>myuser_id=\"6\";</script></body>");
        QTest::newRow("deep in the body, after text and entities") << QStringLiteral(
            "<body class=\"a&amp;b\"><div id=x><p>a &lt; b</p><table><tr><td>"
            "<script>myuser_id=\"9\";</script></td></tr></table></div><p>after</p></body>");
        QTest::newRow("end marker in a later element") << QStringLiteral(
            "<body><div><script>myuser_id=\"10</script></div><p>\";</p><p>x</p></body>");
        QTest::newRow("in a template and a textarea") << QStringLiteral(
            "<body><template><script>myuser_id=\"1\";</script></template>"
            "<textarea>myuser_id=\"2\";</textarea><script>myuser_id=\"3\";</script></body>");
        QTest::newRow("comment and text before the head") << QStringLiteral(
            "<!-- c --><html><!-- d -->x<head><script>myuser_id=\"8\";</script></head></html>");
        QTest::newRow("empty body") << QString();
    }

    void theIdNeedsOnlyThePageUpToIt()
    {
        QFETCH(QString, html);
        QWebEngineProfile profile;
        EmbeddedWB browser(&profile, "test");
        bool loaded = false;
        connect(browser.page(), &QWebEnginePage::loadFinished, this, [&] { loaded = true; });
        browser.setHtml(html, QUrl(QStringLiteral("http://127.0.0.1/")));
        QVERIFY(test::waitUntil([&] { return loaded; }));
        const QByteArray whole = pageText(browser);
        const QByteArray part = pageTextToMyUserId(browser);
        QVERIFY(whole.startsWith(part));
        QCOMPARE(extractMyUserId(part), extractMyUserId(whole));
        QCOMPARE(hasMyUserId(part), hasMyUserId(whole));
        if (html.size() > 100000)
            QVERIFY(part.size() < 1000);
    }
};

int main(int argc, char **argv)
{
    pevo::useNestableEventDispatcher();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PageTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "pagetext_test.moc"
