/*
 * Checks the Yes/No box that asks whether to move the visited friends back: its texts, icon,
 * buttons and place, and the answer each key gives. The box blocks its caller in a loop of its
 * own, so whenShown() queues the reply first and askMoveBackQuestion() is called after it; the
 * other way round the box would wait with nothing to close it.
 */
#include "lists/movebackquestion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

class MoveBackQuestionTest : public QObject {
    Q_OBJECT

private:
    // Runs answer inside the dialog's own loop once it shows.
    static void whenShown(std::function<void(QMessageBox *)> answer)
    {
        // The timer fires once the box's loop runs, after this function has returned, so answer is
        // captured by copy.
        QTimer::singleShot(0, qApp, [answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            answer(box);
        });
    }

private slots:
    void theBox()
    {
        // The constant holds a carriage return, while the text read from the box is expected to
        // have a line feed alone.
        QCOMPARE(pevo::kMoveBackQuestion.count(QLatin1Char('\r')), 1);
        // Read inside the box's loop, checked once it has closed, so that a
        // failed check cannot leave the box waiting.
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        QMessageBox::StandardButtons buttons;
        QRect frame;
        QRect screen;
        whenShown([&](QMessageBox *box) {
            title = box->windowTitle();
            icon = box->icon();
            text = box->text();
            buttons = box->standardButtons();
            // Where the window system put it, once it shows.
            if (QTest::qWaitForWindowExposed(box)) {
                frame = box->frameGeometry();
                screen = box->screen()->geometry();
            }
            box->button(QMessageBox::No)->click();
        });
        pevo::askMoveBackQuestion();
        QCOMPARE(title, QStringLiteral("Information"));
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(text,
            QStringLiteral("모든 일촌에 방문 하셨습니다.\n"
                           "방문하신 일촌을 다시 일촌 목록으로 돌리시겠습니까?"));
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        // A default QRect is invalid, so this fails when the box was never exposed.
        QVERIFY(frame.isValid());
        // One pixel off in each direction, as halving odd sizes can give, adds up to 2 and still
        // passes.
        QVERIFY2((frame.center() - screen.center()).manhattanLength() <= 2,
            qPrintable(QStringLiteral("box at %1,%2 %3x%4 on %5x%6")
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(screen.width())
                           .arg(screen.height())));
    }

    void answers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter takes the default") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape answers No") << int(Qt::Key_Escape) << false;
        QTest::newRow("n") << int(Qt::Key_N) << false;
        QTest::newRow("y") << int(Qt::Key_Y) << true;
    }

    void answers()
    {
        QFETCH(int, key);
        QFETCH(bool, yes);
        whenShown([key](QMessageBox *box) { QTest::keyClick(box, Qt::Key(key)); });
        QCOMPARE(pevo::askMoveBackQuestion(), yes);
    }
};

QTEST_MAIN(MoveBackQuestionTest)
#include "movebackquestion_test.moc"
