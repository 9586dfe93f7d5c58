/*
 * Shows the watch window and brings values into it by two ways: a drag the IDE starts, caught by
 * the prompts' onDrag handler, or the data a variable table's model makes for its selection. Both
 * end in enter and drop events sent to the watch viewport. Values are then found by row name and
 * overwritten in the cell's own editor.
 */
#include "RoadOnline.h"

#include "compile/Workbench.h"
#include "online/WatchWindowView.h"
#include "online/WatchWindowWidget.h"
#include "shell/MainWindow.h"
#include "shell/ProgrammingMainWindow.h"

#include <QDockWidget>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>

#include <memory>

namespace road {

WatchWindowView *shownWatchView()
{
    auto *dock = window()->programmingWindow()->findChild<QDockWidget *>(QStringLiteral("watchDockWidget"));
    EXPECT_TRUE(dock);
    // The action toggles, so it is triggered only for a hidden dock; on a visible one it would
    // close it.
    if (dock && !dock->isVisible())
        dock->toggleViewAction()->trigger();
    WatchWindowView *watch = road::workbench().getWatchWindowWidget()->view();
    EXPECT_TRUE(QTest::qWaitFor([watch] { return watch->isVisible(); }, 5000));
    return watch;
}

QModelIndex watchValueCell(QAbstractItemModel *rows, const QString &name)
{
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        if (rows->index(r, 0).data().toString() == name)
            return rows->index(r, 1);
    return QModelIndex();
}

int dragIntoWatch(WatchWindowView *watch, const std::function<void()> &starts)
{
    int drags = 0;
    // The handler refers to the local counter, so it is taken off again before this function
    // returns.
    prompts().onDrag = [&drags, watch](QDrag *drag) {
        ++drags;
        const QPoint p(10, 10);
        QDragEnterEvent enter(p, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(watch->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(p, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(watch->viewport(), &drop);
        // Copy is reported whether or not the drop was accepted; the count tells of drags started,
        // not of values taken.
        return Qt::CopyAction;
    };
    starts();
    prompts().onDrag = nullptr;
    return drags;
}

void dropFromVarTable(QTableView *table, WatchWindowView *watch, const QString &name)
{
    QModelIndex cell;
    for (int r = 0; r < table->model()->rowCount() && !cell.isValid(); ++r)
        if (table->model()->index(r, 0).data().toString() == name)
            cell = table->model()->index(r, 0);
    ASSERT_TRUE(cell.isValid()) << name.toStdString();
    table->scrollTo(cell);
    // The click makes the selection from which the data is built next, so it must come first.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(cell).center());
    std::unique_ptr<QMimeData> mime(table->model()->mimeData(table->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(mime);
    const QPoint p(10, 10);
    QDragEnterEvent enter(p, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(watch->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(p, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(watch->viewport(), &dropped);
}

void writeWatchCell(WatchWindowView *watch, const QModelIndex &cell, const QString &text)
{
    watch->scrollTo(cell);
    QTest::mouseClick(watch->viewport(), Qt::LeftButton, Qt::NoModifier, watch->visualRect(cell).center());
    // F2 edits the current cell, which the click before has set.
    QTest::keyClick(watch, Qt::Key_F2);
    auto *edit = watch->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(edit && edit->isVisible());
    // The old value is selected so that the first key replaces it: "12" typed over "7" gives "12",
    // with no digit of the old value left.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace road
