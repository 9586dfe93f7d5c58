// Making items of the six kinds by kind number and by class name.
#pragma once

#include <QPointF>
#include <QString>

class DisplayGraphicsObject;
class DisplayManager;

// What an item made from stored properties does about its string list.
enum class StringListBinding {
    Keep, // keeps the stored name (loading a display: the lists are read afterwards)
    Copy // gets a list of its own that copies the named list (paste, import, page paste)
};

// An item of kind 1 to 6 with the defaults of its kind; none for another kind. A string-list
// item gets a list of its own in the display.
DisplayGraphicsObject *createItemOfKind(int kind, DisplayManager *display = nullptr);
// As inserted on a page: kinds 4, 5 and 6 get a border of 1.
DisplayGraphicsObject *createItemAt(int kind, const QPointF &pos, DisplayManager *display = nullptr);
// For stored properties: a string-list item makes no list of its own yet.
DisplayGraphicsObject *createStoredItemOfKind(int kind);
int itemKindOfClassName(const QString &className);
