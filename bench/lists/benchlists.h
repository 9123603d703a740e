#pragma once

// The two lists as the window lays them out, one of them full of friends
// with Hangul names, for the list benchmarks.

#include "bench/benchnames.h"
#include "lists/listmenus.h"
#include "lists/listview.h"
#include "lists/visitlists.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <memory>

namespace pevo::bench {

// The benches draw no window on a screen unless a platform is asked for.
inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

struct BenchLists {
    enum class Full { Friends, Visited };

    BenchLists(QRandomGenerator &random, int rows, Full full)
    {
        friends = new ListView(&window);
        visited = new ListView(&window);
        auto *lblPer = new QLabel(&window);
        auto *lblVistPer = new QLabel(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(friends);
        layout->addWidget(visited);
        layout->addWidget(lblPer);
        layout->addWidget(lblVistPer);
        lists = std::make_unique<VisitLists>(
            friends, visited, lblPer, lblVistPer, createListMenus(&window));
        lists->visit = [](const QByteArray &) {};
        ListView *target = full == Full::Friends ? friends : visited;
        for (int i = 0; i < rows; ++i)
            target->addFriend({ randomName(random), QByteArray::number(10000000 + i) });
        window.resize(300, 400);
        window.show();
        QApplication::processEvents();
    }

    QWidget window;
    ListView *friends;
    ListView *visited;
    std::unique_ptr<VisitLists> lists;
};

} // namespace pevo::bench
