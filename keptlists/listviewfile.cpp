#include "keptlists/listviewfile.h"

#include "lists/listview.h"
#include "lists/taborder.h"
#include "platform/codepage.h"
#include "storage/listfile.h"

#include <QHeaderView>

namespace pevo {
namespace {

ListDescription describe(const ListView &list)
{
    ListDescription d;
    d.name = list.objectName().toLatin1();
    d.left = list.x();
    d.top = list.y();
    d.width = list.width();
    d.height = list.height();
    d.hint = list.hint();
    const QTreeWidgetItem *header = list.headerItem();
    for (int c = 0; c < list.columnCount(); ++c)
        d.columns.append({ cp949::fromUnicode(header->text(c)), list.columnWidth(c) });
    d.rows.reserve(list.topLevelItemCount());
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        const QTreeWidgetItem *item = list.topLevelItem(r);
        ListRow row { ListView::rawText(item, 0), {} };
        for (int c = 1; c < item->columnCount(); ++c)
            row.subItems.append(ListView::rawText(item, c));
        d.rows.append(std::move(row));
    }
    d.multiSelect = list.selectionMode() == QAbstractItemView::ExtendedSelection;
    d.readOnly = list.editTriggers() == QAbstractItemView::NoEditTriggers;
    d.rowSelect = list.selectionBehavior() == QAbstractItemView::SelectRows;
    // The place Tab gives it in its window; a list outside one keeps its own.
    const int place = tabOrderPlace(list);
    d.tabOrder = place >= 0 ? place : list.tabOrderPlace();
    d.reportView = !list.isHeaderHidden();
    return d;
}

void apply(const ListDescription &d, ListView &list)
{
    list.setObjectName(QString::fromLatin1(d.name));
    list.setGeometry(d.left, d.top, d.width, d.height);
    list.setHint(d.hint);
    if (!d.columns.isEmpty()) {
        QStringList captions;
        for (const ListColumn &column : d.columns)
            captions.append(cp949::toUnicode(column.caption));
        list.setColumnCount(static_cast<int>(captions.size()));
        list.setHeaderLabels(captions);
        for (int c = 0; c < d.columns.size(); ++c)
            list.setColumnWidth(c, d.columns[c].width);
    }
    list.clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(d.rows.size());
    for (const ListRow &row : d.rows)
        items.append(ListView::makeRow(row.caption, row.subItems));
    list.addTopLevelItems(items);
    list.setSelectionMode(
        d.multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list.setEditTriggers(d.readOnly
            ? QAbstractItemView::NoEditTriggers
            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    list.setSelectionBehavior(
        d.rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    list.setHeaderHidden(!d.reportView);
    if (d.tabOrder != tabOrderPlace(list) && tabOrderPlace(list) >= 0) {
        moveToTabOrderPlace(list, d.tabOrder);
        list.setTabOrderPlace(tabOrderPlace(list));
    } else {
        list.setTabOrderPlace(d.tabOrder);
    }
}

} // namespace

void saveListView(const ListView &list, const QString &path)
{
    SaveListFile(describe(list), path);
}

std::function<void()> listViewPairSaver(const ListView &friends, const QString &friendsPath,
    const ListView &visited, const QString &visitedPath)
{
    return [friends = describe(friends), friendsPath, visited = describe(visited), visitedPath] {
        SaveListFilePair(friends, friendsPath, visited, visitedPath);
    };
}

void saveListViewPair(const ListView &friends, const QString &friendsPath, const ListView &visited,
    const QString &visitedPath)
{
    SaveListFilePair(describe(friends), friendsPath, describe(visited), visitedPath);
}

void loadListView(ListView &list, const QString &path)
{
    ListDescription d = describe(list);
    const QWidget *window = list.window();
    const auto nameTaken = [&](const QByteArray &name) {
        for (const QObject *other : window->findChildren<QObject *>())
            if (other != &list && sameComponentName(other->objectName().toLatin1(), name))
                return true;
        return false;
    };
    // Applied only when the whole file was read: a file that fails leaves
    // the list as it was.
    LoadListFile(d, path, nameTaken);
    apply(d, list);
}

} // namespace pevo
