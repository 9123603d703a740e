#pragma once

#include <QString>
#include <functional>

namespace pevo {

class ListView;

// Saving and loading one of the window's list views as a list file. A load
// is all or nothing: a file that cannot be read whole leaves the list as it
// was, and raises what LoadListFile raises.
void saveListView(const ListView &list, const QString &path);
void loadListView(ListView &list, const QString &path);
// Takes both lists as they are now and returns the job that saves them as
// one pair; the job touches no widget, so it may run on another thread.
std::function<void()> listViewPairSaver(const ListView &friends, const QString &friendsPath,
    const ListView &visited, const QString &visitedPath);
// Saves the friend and visited lists as one pair (see SaveListFilePair).
void saveListViewPair(const ListView &friends, const QString &friendsPath, const ListView &visited,
    const QString &visitedPath);

} // namespace pevo
