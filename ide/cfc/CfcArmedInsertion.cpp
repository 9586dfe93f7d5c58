/*
 * Carries out the insertion armed in the host at a click in the scene. The armed kind is read from
 * the host on each call, so no copy is kept here that could go stale. insertAt() turns a variable,
 * constant or comment into an undo command, asking for the variable in a dialog first, and hands a
 * block on to the scene. clear() disarms, and updateCursor() shows the present kind on the first
 * view.
 */
#include "CfcArmedInsertion.h"

#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>

#include <algorithm>
#include <optional>

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CfcUndoCommands.h"
#include "core/AddElementInfo.h"
#include "core/EditorHost.h"
#include "project/plc_pou.h"
#include "variables/LocalVarTableManager.h"
#include "variables/assistant/VarRenameDialog.h"
#include "foundation/UserPrompts.h"

namespace {
// The place moved so far left and up that a box of that size lies whole on the screen that holds the place.
QPoint placeOnScreen(const QPoint &place, const QSize &size)
{
    // A place on no screen, as after a monitor was unplugged, is fitted to the primary one;
    // without any screen it comes back unchanged.
    const QScreen *screen = QGuiApplication::screenAt(place);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return place;
    const QRect room = screen->availableGeometry();
    // QRect::right() is the last column inside, hence the + 1: on a 1920 wide screen starting at
    // 0, a 400 wide box goes to x 1520 at most. The outer max wins for a box larger than the
    // screen, so its top left corner stays visible.
    return QPoint(std::max(room.left(), std::min(place.x(), room.right() + 1 - size.width())),
                  std::max(room.top(), std::min(place.y(), room.bottom() + 1 - size.height())));
}
} // namespace

CfcArmedInsertion::CfcArmedInsertion(CFCgraphicsScene *scene) : m_scene(scene) { }

int CfcArmedInsertion::armedKind() const
{
    const EditorHost *host = m_scene->editorHost();
    const AddElementInfo *info = host ? host->armedInsertion() : nullptr;
    return info ? info->getElementType() : AddElementInfo::None;
}

void CfcArmedInsertion::insertAt(const QPoint &point)
{
    const QPoint p = gridTruncate(point);
    switch (armedKind()) {
    case AddElementInfo::VariableElement: {
        QStringList names = m_scene->editorHost() ? m_scene->editorHost()->globalVariableNames() : QStringList();
        const PlcPou *pp = m_scene->pou();
        if (pp)
            names += pp->variableNames();
        // The set drops a name that is both global and local but loses the order, so the list is
        // sorted afterwards.
        names = QStringList(QSet<QString>(names.begin(), names.end()).values());
        names.sort(Qt::CaseSensitive);
        const VariableTableManager *list = pp ? pp->variableTableManager() : nullptr;
        EditorHost *host = m_scene->manager()->editorHost();
        CreateVariableDialog dialog(names, list ? list->nameEnvironment() : nullptr, m_scene->manager()->prompts(),
                                    host ? host->variableAssistant() : nullptr);
        // The box opens where the user had it last, the first time at the click; whole on its screen.
        // The place is its contents' corner: the window frame's size is known only once it was shown.
        const std::optional<QPoint> kept = host ? host->insertVariablePlace() : std::nullopt;
        // setGeometry() places the contents, matching the geometry() corner kept below; move()
        // places the frame, so the other branch reckons with the frame's size.
        if (kept)
            dialog.setGeometry(QRect(placeOnScreen(*kept, dialog.size()), dialog.size()));
        else
            dialog.move(placeOnScreen(m_scene->globalPoint(point), dialog.frameGeometry().size()));
        const int result = m_scene->manager()->prompts().exec(&dialog);
        // Kept before the result is looked at, so the place of a cancelled dialog is remembered
        // too.
        if (host)
            host->keepInsertVariablePlace(dialog.geometry().topLeft());
        if (result != QDialog::Accepted)
            break;
        if (CfcInsertVarCommand *c =
                CfcInsertVarCommand::createFromDialogKind(m_scene, dialog.direction(), p, dialog.variableName())) {
            // Set before the push, because a QUndoStack runs redo() as it takes the command. A
            // variable that already exists is not declared again.
            c->setTypeAndAddress(dialog.dataType(), dialog.address());
            c->setDeclareVariable(!dialog.isExistingVariable());
            m_scene->pushUndoCommand(c);
        }
        break;
    }
    case AddElementInfo::ConstantElement:
        m_scene->pushUndoCommand(CfcInsertVarCommand::createConstant(m_scene, p, QString()));
        break;
    case AddElementInfo::BlockElement:
        m_scene->handleAddFunction();
        break;
    case AddElementInfo::CommentElement:
        m_scene->pushUndoCommand(new CfcInsertCommentCommand(m_scene, p));
        break;
    default:
        break;
    }
}

void CfcArmedInsertion::clear()
{
    // The armed insertion is the host's, so it is given up for whoever else reads it there. The
    // cursor is updated even without a host.
    if (EditorHost *host = m_scene->editorHost()) {
        if (AddElementInfo *info = host->armedInsertion())
            info->clear();
    }
    updateCursor();
}

void CfcArmedInsertion::updateCursor()
{
    if (m_scene->views().isEmpty())
        return;
    QString icon;
    switch (armedKind()) {
    case AddElementInfo::VariableElement:
        icon = QStringLiteral(":/VantrelIcon/insert_variable.png");
        break;
    case AddElementInfo::ConstantElement:
        icon = QStringLiteral(":/VantrelIcon/insert_const.png");
        break;
    case AddElementInfo::BlockElement:
        icon = QStringLiteral(":/VantrelIcon/insert_block.png");
        break;
    case AddElementInfo::CommentElement:
        icon = QStringLiteral(":/VantrelIcon/insert_comment.png");
        break;
    default:
        break;
    }
    if (icon.isEmpty()) {
        m_scene->views().first()->setCursor(Qt::ArrowCursor);
        return;
    }
    // The hot spot is the middle of the picture, (16, 16) for one of 32 by 32.
    const QPixmap pixmap(icon);
    m_scene->views().first()->setCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2));
}
