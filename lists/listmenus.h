#pragma once

class QAction;
class QMenu;
class QWidget;

namespace pevo {

// The two pop-up menus of the lists. They belong to no widget's context
// menu: the lists' right-button handlers open them.
struct ListMenus {
    QMenu *mnuListL;
    QAction *btnSVisit;
    QAction *btnL2R;
    QMenu *mnuListR;
    QAction *btnVisitedVisit;
    QAction *btnR2L;
    QAction *N1;
    QAction *btnAllVisit;
};

// The menus are children of owner, which deletes them.
ListMenus createListMenus(QWidget *owner);

} // namespace pevo
