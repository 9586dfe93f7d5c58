// The context menus of the items of a CFC diagram and the edit dialogs of a
// left double click. Every entry runs a scene action or pushes one command.
#pragma once

#include <QPoint>

class CfcGraphicsObject;
class QMenu;

// The menu of the item for a right click at an item-local point, with its
// entries wired and the clicked item selected; the caller runs and deletes it.
QMenu *createItemMenu(CfcGraphicsObject *item, const QPoint &localPoint);
// Runs the menu at a screen point; a line or branch point made selectable for
// it is made non-selectable again unless it was deleted.
void runItemMenu(CfcGraphicsObject *item, const QPoint &localPoint, const QPoint &screenPoint);
// The edit dialog of a comment, variable or constant; false for other items.
bool editItemText(CfcGraphicsObject *item);
