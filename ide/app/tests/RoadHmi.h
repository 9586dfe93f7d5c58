// The Display page of the assembled IDE as the road tests reach it: the rows of
// the display tree and their menus, a page's editor opened and items inserted
// with the toolbar, the properties of the selected item typed or chosen in
// "HMI Properties".
#pragma once

#include "AssembledApp.h"
#include "hmi/DisplayGraphicsScene.h"
#include "hmi/DisplayGraphicsView.h"

#include <QModelIndex>
#include <QString>

#include <functional>

class DisplayMainWindow;

namespace road {

DisplayMainWindow *displayPage();
// The display tree's row of that text, and the point where the tree shows it once expanded to and scrolled into view.
QTreeWidgetItem *displayRow(const QString &text);
QPoint shownRow(QTreeWidgetItem *row);
// The row's context menu: the steps pushed before answer it and what its entry opens.
void displayMenuOn(const QString &text);
// The entry of the row's menu chosen; `then` pushes the steps that answer what it opens.
void fromDisplayMenu(const QString &row, const QString &entry, const std::function<void()> &then = {});
// The view of that class in the sub-window a double click on the row opens, titled with its name.
QWidget *openedFromDisplayTree(const QString &name, const QMetaObject &viewClass);
template <typename View> View *openFromDisplayTree(const QString &name)
{
    return static_cast<View *>(openedFromDisplayTree(name, View::staticMetaObject));
}
// The page's editor, opened so.
DisplayGraphicsView *openPage(const QString &name);
DisplayGraphicsScene *sceneOf(DisplayGraphicsView *view);
// The toolbar's insert action, then a click where the item goes; the item inserted, none when none was.
template <typename T> T *insertItem(DisplayGraphicsView *view, const char *action, const QPoint &scenePoint)
{
    DisplayGraphicsScene *page = sceneOf(view);
    const int before = page->itemList().size();
    press(QLatin1String(action));
    // Inside the pixel whose corner is the item's place.
    const QPointF inside = QPointF(scenePoint) + QPointF(0.3, 0.3);
    view->ensureVisible(QRectF(inside, QSizeF(1, 1)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(inside));
    if (page->itemList().size() != before + 1)
        return nullptr;
    return qobject_cast<T *>(page->itemList().last());
}

// The value cell of a property in "HMI Properties".
QModelIndex propertyCell(const QString &label);
// The cell's editor, opened with a double click.
QWidget *openProperty(const QString &label);
// Return in the editor; the table shows what was entered once the edit is committed.
void commitProperty(QWidget *editor, const QString &label, const QString &shown);
// A property typed over in its cell, Return.
void typeProperty(const QString &label, const QString &text);
// An entry of a property's list chosen by typing its first letters, Return.
void chooseProperty(const QString &label, const QString &entry);
// The "..." of the property's editor clicked: the steps pushed before answer what it opens; the editor,
// open still, to be committed.
QWidget *clickPropertyDots(const QString &label);
// The "..." of the Variable cell: the assistant, its list filtered by the name, the row clicked, OK.
void pickVariable(const QString &name);

} // namespace road
