/*
 * Works the Display page through widget events. Tree rows are found by their text, brought into
 * view and then clicked at the point where they are drawn; properties are found by their label in
 * column 0 of the property table and edited in column 1. Rows and cells are looked up by text
 * again for each step, and waits poll until the page shows the expected state. Steps that answer a
 * menu or a dialog must be pushed before the call that opens it.
 */
#include "RoadHmi.h"

#include "RoadDialogs.h"

#include "core/MdiSubWindowWithComponent.h"
#include "hmi/DisplayMainWindow.h"
#include "hmi/DisplayTreeWidget.h"
#include "shell/MainWindow.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>

namespace road {

DisplayMainWindow *displayPage() { return window()->displayWindow(); }

QTreeWidgetItem *displayRow(const QString &text)
{
    // With several rows of that text the first one counts; value(0) gives null when there is none.
    return displayPage()->displayTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

QPoint shownRow(QTreeWidgetItem *row)
{
    QTreeWidget *tree = displayPage()->displayTree();
    // A row under a collapsed parent has no rectangle, so all its ancestors are expanded before
    // visualItemRect is asked for the point.
    for (QTreeWidgetItem *p = row->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(row);
    return tree->visualItemRect(row).center();
}

void displayMenuOn(const QString &text)
{
    QTreeWidgetItem *row = displayRow(text);
    ASSERT_TRUE(row) << text.toStdString();
    QWidget *viewport = displayPage()->displayTree()->viewport();
    const QPoint at = shownRow(row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    // Sent to the viewport, since the point is in its coordinates and not in the tree's.
    QApplication::sendEvent(viewport, &event);
}

void fromDisplayMenu(const QString &row, const QString &entry, const std::function<void()> &then)
{
    chooseInMenu([&row] { displayMenuOn(row); }, entry, then);
}

QWidget *openedFromDisplayTree(const QString &name, const QMetaObject &viewClass)
{
    QTreeWidget *tree = displayPage()->displayTree();
    QTreeWidgetItem *row = displayRow(name);
    EXPECT_TRUE(row) << name.toStdString();
    if (!row)
        return nullptr;
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, shownRow(row));
    QWidget *view = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QMdiSubWindow *sub = displayPage()->mdiArea()->currentSubWindow();
        // Until the new page is current, this may still be the sub-window opened before; the title
        // tells them apart. It need only contain the name, so "Page1" is also met by a title with
        // "Page10".
        if (!sub || !sub->windowTitle().contains(name))
            return false;
        for (QWidget *w : sub->findChildren<QWidget *>())
            if (w->metaObject()->inherits(&viewClass) && w->isVisible())
                view = w;
        return view != nullptr;
    })) << name.toStdString() << " " << viewClass.className();
    return view;
}

DisplayGraphicsView *openPage(const QString &name) { return openFromDisplayTree<DisplayGraphicsView>(name); }

DisplayGraphicsScene *sceneOf(DisplayGraphicsView *view) { return qobject_cast<DisplayGraphicsScene *>(view->scene()); }

QModelIndex propertyCell(const QString &label)
{
    QAbstractItemModel *m = displayPage()->propertyTableView()->model();
    // A table without a model runs no turn of the loop and gives the invalid index, like a label
    // that is not there.
    for (int r = 0; m && r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == label)
            return m->index(r, 1);
    return QModelIndex();
}

QWidget *openProperty(const QString &label)
{
    const QModelIndex cell = propertyCell(label);
    EXPECT_TRUE(cell.isValid()) << label.toStdString();
    if (!cell.isValid())
        return nullptr;
    return openCell(displayPage()->propertyTableView(), cell);
}

void commitProperty(QWidget *editor, const QString &label, const QString &shown)
{
    QTest::keyClick(editor, Qt::Key_Return);
    // The cell is looked up at each poll instead of being held over the commit. A label that has
    // gone reads as an empty string, which differs from any non-empty value expected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return propertyCell(label).data().toString() == shown; }))
        << label.toStdString() << ": " << propertyCell(label).data().toString().toStdString();
}

void typeProperty(const QString &label, const QString &text)
{
    const QModelIndex cell = propertyCell(label);
    ASSERT_TRUE(cell.isValid()) << label.toStdString();
    typeIntoCell(displayPage()->propertyTableView(), cell, text);
    EXPECT_TRUE(QTest::qWaitFor([&] { return propertyCell(label).data().toString() == text; }))
        << label.toStdString() << ": " << propertyCell(label).data().toString().toStdString();
}

void chooseProperty(const QString &label, const QString &entry)
{
    auto *combo = qobject_cast<QComboBox *>(openProperty(label));
    ASSERT_TRUE(combo) << label.toStdString();
    if (combo->isEditable()) {
        // Pasted: typed key by key, the line's completer would open its list.
        combo->lineEdit()->setText(entry);
    } else {
        // A list that cannot be edited takes the keys as a search and moves to the entry they
        // spell.
        QTest::keyClicks(combo, entry);
    }
    // Checked before the commit, so that a wrong choice in the list shows apart from a value the
    // table did not take.
    EXPECT_EQ(combo->currentText(), entry);
    commitProperty(combo, label, entry);
}

QWidget *clickPropertyDots(const QString &label)
{
    QWidget *editor = openProperty(label);
    auto *dots = editor ? editor->findChild<QPushButton *>(QStringLiteral("dotButton")) : nullptr;
    EXPECT_TRUE(dots) << label.toStdString();
    if (!dots)
        return nullptr;
    QTest::mouseClick(dots, Qt::LeftButton);
    return editor;
}

void pickVariable(const QString &name)
{
    // Pushed before the button is clicked, because the assistant is answered while that click
    // opens it. The name is captured by value, as the step runs from the queue.
    Answers::push(QStringLiteral("variable assistant"), [name](QWidget *w) {
        auto *filter = w->findChild<QLineEdit *>(QStringLiteral("varNameFilterLineEdit"));
        auto *list = w->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!filter || !list)
            return false;
        filter->setFocus();
        QTest::keyClicks(filter, name);
        // Searched after the filter was typed, so the index belongs to the rows the list still
        // shows.
        const QModelIndexList rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        // A missing name is recorded as a failure, but OK is clicked all the same, so the
        // assistant does not stay open.
        EXPECT_FALSE(rows.isEmpty()) << name.toStdString();
        if (!rows.isEmpty()) {
            list->scrollTo(rows.first());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(rows.first()).center());
        }
        clickOk(w);
        return true;
    });
    ASSERT_TRUE(clickPropertyDots(QStringLiteral("Variable")));
}

} // namespace road
