#pragma once

#include "platform/friendentry.h"

#include <QByteArray>
#include <QTreeWidget>

namespace pevo {

// A report-style list of friends: caption "Name", one sub-item "Tid".
// Mouse presses and double-clicks are handed out as signals so that the
// window's handlers decide what they do.
class ListView : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QByteArray hint READ hint WRITE setHint)
    Q_PROPERTY(int tabOrderPlace READ tabOrderPlace WRITE setTabOrderPlace)

public:
    explicit ListView(QWidget *parent = nullptr);

    // Kept for the list files only; never shown as a tooltip.
    QByteArray hint() const { return m_hint; }
    void setHint(const QByteArray &hint) { m_hint = hint; }

    // The list's place in the window's tab order as the list files record
    // it; -1 means none.
    int tabOrderPlace() const { return m_tabOrderPlace; }
    void setTabOrderPlace(int place) { m_tabOrderPlace = place; }

    void addFriend(const FriendEntry &entry);
    // Caption and first sub-item as they are, untrimmed; empty for a row
    // that does not exist.
    FriendEntry entryAt(int row) const;

    // First selected row in list order, or -1.
    int selectedIndex() const;
    int selectedCount() const;

signals:
    // pos is in viewport coordinates.
    void mouseDown(Qt::MouseButton button, const QPoint &pos);
    void dblClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QByteArray m_hint;
    int m_tabOrderPlace = -1;
    bool m_inDoubleClick = false;
};

} // namespace pevo
