// The main menu as data: every item's name, caption, parent, design state,
// shortcut, the form it opens and its audit row. The main window builds its
// menu bar from this table, and the rights switch items by these names.
#pragma once

#include <QString>
#include <QVector>

enum MenuFlag {
    MenuOff = 1,      // disabled in the design; the rights enable it
    MenuHidden = 2,   // not visible
    MenuSubmenu = 4,  // has items of its own
    MenuModal = 8,    // its form is shown modally
};

struct MenuItemDef {
    const char* name;
    const char* parent;       // "" for a top menu
    const char* caption;
    int flags;
    const char* shortcut;     // a QKeySequence text, or ""
    const char* form;         // the form class it opens, or ""
    const char* auditOperation; // written by WriteTrace before the form opens, or ""
    const char* auditDetails;
};

// All items in menu order; parents come before their children.
const QVector<MenuItemDef>& menuItems();
const MenuItemDef* findMenuItem(const QString& name);
