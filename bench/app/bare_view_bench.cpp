// The engine's own start-up, for comparison with the program's: a bare
// QWebEngineView of the browser's size opens the notice page, prints
// "complete" and its peak memory (KiB) at the load event, and ends once the
// page has been drawn. Paired, run for run, with
// "startup_bench --once PORTAL", which does the same with the real window.
//
// With --text the view sits in a window of the program's size above one line
// of Korean text in the window's font: the least any window showing Korean
// beside the page costs, whatever else it holds.
//
// usage: bare_view_bench [--text] PORTAL   (e.g. http://127.0.0.1:8049)
#include "bench/app/pagedrawn.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    const bool text = argc == 3 && QByteArray(argv[1]) == "--text";
    if (argc != 2 && !text) {
        std::fprintf(stderr, "usage: bare_view_bench [--text] PORTAL\n");
        return 2;
    }
    const QString portal = QString::fromLatin1(argv[argc - 1]);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineProfile profile;
    profile.setHttpUserAgent(QStringLiteral("Mozilla/4.0 (compatible; PEvo)"));
    // The window holds the view with --text only; the view, made after it,
    // goes first when they end.
    QWidget window;
    QWebEngineView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    QWidget *shown = &view;
    if (text) {
        // The window's font: the first of these present, 11 pixels.
        QFont font;
        font.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("NanumGothic") });
        font.setPixelSize(11);
        auto *label = new QLabel(QStringLiteral(
            "일촌 목록을 읽었습니다. 다음 일촌의 미니홈피로 파도타기를 시작해 보세요."));
        label->setFont(font);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view.setMinimumSize(936, 542);
        layout->addWidget(&view);
        layout->addWidget(label);
        layout->addStretch();
        window.resize(936, 710);
        shown = &window;
    } else {
        view.resize(936, 542);
    }
    int result = 1;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &app, [&](bool ok) {
        result = ok ? 0 : 1;
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("complete %ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        QTimer::singleShot(pevo::bench::kPageDrawnMs, &app, &QCoreApplication::quit);
    });
    view.load(QUrl(portal + QStringLiteral("/notice.html")));
    shown->show();
    QApplication::exec();
    return result;
}
