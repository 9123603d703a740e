// The engine's own start-up, for comparison with the program's: a bare
// QWebEngineView of the browser's size opens the notice page, prints
// "complete" at its load event and ends. Paired, run for run, with
// "startup_bench --once PORTAL", which does the same with the real window.
//
// usage: bare_view_bench PORTAL   (e.g. http://127.0.0.1:8049)
#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_view_bench PORTAL\n");
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineProfile profile;
    profile.setHttpUserAgent(QStringLiteral("Mozilla/4.0 (compatible; PEvo)"));
    QWebEngineView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    view.resize(936, 542);
    int result = 1;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &app, [&](bool ok) {
        result = ok ? 0 : 1;
        std::printf("complete\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    view.load(QUrl(QString::fromLatin1(argv[1]) + QStringLiteral("/notice.html")));
    view.show();
    QApplication::exec();
    return result;
}
