#include "lists/listview.h"

#include "platform/codepage.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <algorithm>

namespace pevo {

ListView::ListView(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Tid") });
    // Without this the last column would take the rest of the width and its
    // saved width would no longer be the one the user set.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setColumnWidth(0, 150);
    setColumnWidth(1, 70);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
}

void ListView::addFriend(const FriendEntry &entry)
{
    auto *row = new QTreeWidgetItem;
    row->setText(0, cp949::toUnicode(entry.name));
    row->setText(1, cp949::toUnicode(entry.tid));
    addTopLevelItem(row);
}

FriendEntry ListView::entryAt(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    if (!item)
        return {};
    return { cp949::fromUnicode(item->text(0)), cp949::fromUnicode(item->text(1)) };
}

int ListView::selectedIndex() const
{
    // selectedItems() comes in the order of selecting, not in list order.
    // A row counts as selected by its caption, as QTreeWidgetItem::isSelected does.
    int first = -1;
    for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
        if (index.column() == 0 && !index.parent().isValid() && (first < 0 || index.row() < first))
            first = index.row();
    }
    return first;
}

int ListView::selectedCount() const
{
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    return static_cast<int>(std::count_if(indexes.begin(), indexes.end(),
        [](const QModelIndex &index) { return index.column() == 0 && !index.parent().isValid(); }));
}

void ListView::mousePressEvent(QMouseEvent *event)
{
    // The right button's selection rule is the handler's: the base class
    // would replace the selection with the row under the pointer.
    if (event->button() != Qt::RightButton)
        QTreeWidget::mousePressEvent(event);
    else
        event->accept();
    if (!m_inDoubleClick)
        emit mouseDown(event->button(), event->position().toPoint());
}

void ListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a double-click only as this event, so
    // it is handed out as a press here.
    if (event->button() == Qt::RightButton) {
        event->accept();
    } else {
        // The base class may replay the press; that one is not handed out twice.
        const QScopedValueRollback guard(m_inDoubleClick, true);
        QTreeWidget::mouseDoubleClickEvent(event);
    }
    emit mouseDown(event->button(), event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        emit dblClick();
}

} // namespace pevo
