#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class QTreeWidget;

// Finding a friend by a part of the name as it is shown.
namespace pevo {

// Whether the query occurs in name, ignoring case. A query letter that is a
// Hangul consonant on its own (ㄱ..ㅎ) also stands for any syllable that
// begins with it, so "ㅎㄴ" finds "하늘바라기" and "하ㄴ" finds it too. An
// empty query matches every name.
bool friendNameMatches(QStringView name, QStringView query);

// The indices of the names that match, in order.
QList<int> matchingFriendRows(const QStringList &names, QStringView query);

// Shows the rows of list whose shown name (column 0) matches query and hides
// the others, touching only the rows that change. Returns how many match.
int filterFriendRows(QTreeWidget *list, QStringView query);

} // namespace pevo
