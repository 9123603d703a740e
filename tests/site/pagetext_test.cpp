// The page text the friend-page scan sees: the engine's own markup rewritten
// in C++ must equal what a walk over the document gives, on the pages the
// service shows and on markup chosen to break a rewrite.
#include "app/eventdispatcher.h"
#include "site/controlmarkup.h"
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
