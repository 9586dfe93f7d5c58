// The project tree and the ladder editor of the assembled IDE as the road tests
// reach them: the items a user sees, found again after each edit, and the
// branch closed by the drag a user makes.
#pragma once

#include "AssembledApp.h"

#include <QString>

#include <functional>
#include <memory>

class LdBasicBlock;
class LdElementItem;
class LdGraphicsView;
class LdManager;
class LdVariableTextItem;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

namespace road {

QTreeWidget *projectTree();
QTreeWidgetItem *treeItem(const QString &text);
// Expanded to and scrolled into view.
void showItem(QTreeWidgetItem *item);
void contextMenuOn(QTreeWidgetItem *item);
void doubleClick(QTreeWidgetItem *item);
// The task's "Add program" dialog: the POU clicked in its list, OK.
Answers::Step addProgramAnswer(const QString &pou);
// The new-POU dialog: the language's button ("ldRadioButton", "cfcRadioButton") clicked, the name typed, OK.
Answers::Step newPouAnswer(const QString &name, const QString &language = QStringLiteral("ldRadioButton"));
// A program of that language from the project root's menu, its editor opened; false when it did not open.
bool newProgram(const QString &name, const QString &language);

LdManager *managerOf(LdGraphicsView *view);
// The element items of a network, found again after each edit (an edit makes them anew).
LdElementItem *itemWhere(LdGraphicsView *view, int network, const std::function<bool(LdElementItem *)> &test);
LdBasicBlock *basicOf(LdElementItem *i);
LdElementItem *endBlock(LdGraphicsView *view, int network);
LdElementItem *instruction(LdGraphicsView *view, int network, const QString &name, const QString &text);
// The text of a contact's or coil's variable, and what it shows live ("(none)" without the instruction).
LdVariableTextItem *variableText(LdElementItem *item);
QString liveText(LdGraphicsView *view, int network, const QString &name, const QString &text);
// The open end of a branch dragged onto the line behind a contact above it: the branch closes there.
void closeBranchBehind(LdGraphicsView *view, LdElementItem *openEnd, LdElementItem *contact);
// The latch coil := (set OR coil) AND NOT reset in the first network, drawn with the toolbar and typed texts.
void drawLatch(LdGraphicsView *view, const QString &set, const QString &reset, const QString &coil);

// A text prompt (the instance name of a function block): the text, OK.
Answers::Step textPrompt(const QString &text);
// The drag data of the library pane's first block of that text, as the pane makes it; none without one.
std::unique_ptr<QMimeData> libraryDrag(const QString &text);
// A drop on the item, built as the dragging pane builds it.
void dropOn(LdGraphicsView *view, LdElementItem *target, const QMimeData *mime);

} // namespace road
