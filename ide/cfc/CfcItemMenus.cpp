/*
 * Builds and runs the context menu of a diagram item and opens the text editors for comments,
 * constants and variables. The item type decides the entries, and apart from a click on a block's
 * pin, the clicked item is first made the sole selection, because the copy, cut and general delete
 * actions are given no item. Actions hold a guarded pointer or a local id, since the item may be
 * gone when they fire. Text edits are pushed to the scene as undo commands. The caller that runs a
 * menu also deletes it.
 */
#include "CfcItemMenus.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSet>

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CfcBlockElement.h"
#include "CfcBranchConnectPoint.h"
#include "CfcBreakerCommands.h"
#include "CfcLineElement.h"
#include "CfcVarElement.h"
#include "CommentEditDialog.h"
#include "CommentElement.h"
#include "foundation/UserPrompts.h"
#include "project/PouInterfaceStore.h"
#include "core/EditorHost.h"
#include "variables/assistant/VarRenameDialog.h"
#include "project/plc_pou.h"

namespace {
// Free functions have no tr of their own, so the translation context is named here; it must match
// the one in the translation files.
QString tr(const char *text) { return QCoreApplication::translate("CfcItemMenus", text); }

// The scene is the connection's context object, so the actions are disconnected if it is
// destroyed. Copy and Cut receive no item: select the clicked one before the menu is shown.
void addCopyCutHead(QMenu *menu, CFCgraphicsScene *scene)
{
    QObject::connect(menu->addAction(tr("Copy")), &QAction::triggered, scene, [scene] { scene->copyItems(); });
    QObject::connect(menu->addAction(tr("Cut")), &QAction::triggered, scene, [scene] { scene->cutItems(); });
    menu->addSeparator();
}

void addDelete(QMenu *menu, CFCgraphicsScene *scene)
{
    QObject::connect(menu->addAction(tr("Delete")), &QAction::triggered, scene,
                     [scene] { scene->handleDeleteAction(); });
}

// The match is exact and case-sensitive; BOOL passes, WORD does not.
bool negatableType(const QString &type)
{
    return type == QLatin1String("BOOL") || type == QLatin1String("ANY_BIT") || type == QLatin1String("ANY");
}

bool canNegate(const CfcBlockElement *block, const PinTypeAndInex &pin, const PouInterfaceStore *store)
{
    // An existing negation can be taken off again whatever the pin's type, so this test comes
    // before all others.
    if (block->isPinNegated(pin))
        return true;
    // The converter drops a negation of EN, so EN offers only its removal.
    if (pin.kind == PinTypeAndInex::EnPin)
        return false;
    if (pin.kind == PinTypeAndInex::EnoPin)
        return true;
    // Without a catalogue the type is empty, and the check of the store in the last test then
    // makes the answer false.
    const QString type = store ? store->pinType(block->typeName(), block->pinName(pin)) : QString();
    if (negatableType(type))
        return true;
    // A pin with no catalogued type on an extensible block is judged by the first input: if that
    // is ANY_BIT the pin may be negated, if it is INT it may not.
    return type.isEmpty() && block->isExtensible() && store
        && negatableType(store->pinType(block->typeName(), block->inputPinName(0)));
}

void fillBlockMenu(QMenu *menu, CfcBlockElement *block, CFCgraphicsScene *scene, const QPoint &localPoint)
{
    const PinTypeAndInex pin = block->pinAt(localPoint);
    // A click on a pin offers only the negation entry and leaves the selection alone; the rest of
    // the menu is for the block's body.
    if (!pin.isNull()) {
        QAction *negate = menu->addAction(QIcon(QStringLiteral(":/VantrelIcon/negate.ico")), tr("Negate"));
        if (canNegate(block, pin, scene->blockCatalogue())) {
            negate->setCheckable(true);
            negate->setChecked(block->isPinNegated(pin));
            // The guarded pointer turns null if the block is destroyed while the menu is open, and
            // the action then does nothing.
            QPointer<CfcBlockElement> b = block;
            QObject::connect(negate, &QAction::triggered, scene, [b, pin] {
                if (b)
                    b->negatePinCommand(pin);
            });
        } else {
            negate->setEnabled(false);
        }
        return;
    }
    scene->clearSelection();
    block->setSelected(true);
    addCopyCutHead(menu, scene);
    QPointer<CfcBlockElement> b = block;
    QObject::connect(menu->addAction(tr("Rename Instance")), &QAction::triggered, scene, [b] {
        if (b)
            b->renameInstance();
    });
    addDelete(menu, scene);
    // QWidget::addActions does not take ownership, so the host's actions outlive this menu.
    if (const EditorHost *host = scene->editorHost())
        menu->addActions(host->blockPinActions());
}

void fillLineMenu(QMenu *menu, CfcLineElement *line, CFCgraphicsScene *scene)
{
    scene->clearSelection();
    // The mark made here is temporary; runItemMenu deselects the line when the menu closes.
    line->markSelected();
    line->update();
    QPointer<CfcLineElement> l = line;
    QObject::connect(menu->addAction(tr("Delete")), &QAction::triggered, scene, [l, scene] {
        if (l)
            scene->handleDeleteLine(l);
    });
    // A line that already ends at a connector gets no Separate entry. A line without an end item
    // does.
    if (!line->endItem() || line->endItem()->elementType() != CfcGraphicsObject::ConnectorType) {
        QObject::connect(menu->addAction(QIcon(QStringLiteral(":/VantrelIcon/cutJoinConnect.ico")), tr("Separate")),
                         &QAction::triggered, scene, [l] {
                             if (l)
                                 l->separate();
                         });
    }
}

void fillPairMenu(QMenu *menu, CfcConnectorPairEnd *end, CFCgraphicsScene *scene)
{
    scene->clearSelection();
    end->setSelected(true);
    // Either half may have been clicked. Join works from the connector, while Go To Partner needs
    // the opposite half, so both are worked out here; each can be null for an unpaired end.
    CfcBreakOutBlock *connector = end->elementType() == CfcGraphicsObject::ConnectorType
        ? static_cast<CfcBreakOutBlock *>(end)
        : static_cast<CfcBreakInBlock *>(end)->partner();
    // The casts give both branches the common base type that the conditional expression needs.
    CfcElementWithLocalId *partner = end->elementType() == CfcGraphicsObject::ConnectorType
        ? static_cast<CfcElementWithLocalId *>(static_cast<CfcBreakOutBlock *>(end)->partner())
        : connector;
    QAction *go = menu->addAction(tr("Go To Partner"));
    go->setEnabled(partner != nullptr);
    // Only the id is captured, and the partner is looked up again on triggering. -1 stands for no
    // partner, in which case the entry is disabled.
    const int partnerId = partner ? partner->localId() : -1;
    QObject::connect(go, &QAction::triggered, scene, [scene, partnerId] {
        CfcElementWithLocalId *p = scene->elementById(partnerId);
        if (!p)
            return;
        if (!scene->views().isEmpty())
            scene->views().first()->ensureVisible(p, 50, 50);
        scene->clearSelection();
        p->setSelected(true);
    });
    QAction *join = menu->addAction(QIcon(QStringLiteral(":/VantrelIcon/cutJoinConnect.ico")), tr("Join"));
    // Joining needs both halves and a line at each, as two lines are to become one.
    join->setEnabled(connector && connector->partner() && connector->line() && connector->partner()->line());
    const int connectorId = connector ? connector->localId() : -1;
    QObject::connect(join, &QAction::triggered, scene, [scene, connectorId] {
        auto *c = dynamic_cast<CfcBreakOutBlock *>(scene->elementById(connectorId));
        scene->pushUndoCommand(CfcJoinBreakerCommand::create(scene, c));
    });
    addDelete(menu, scene);
}
} // namespace

// Returns a new menu owned by the caller, or null when the item is null, is in no CFC scene or has
// a type without a menu.
QMenu *createItemMenu(CfcGraphicsObject *item, const QPoint &localPoint)
{
    CFCgraphicsScene *scene = item ? item->cfcScene() : nullptr;
    if (!scene)
        return nullptr;
    auto *menu = new QMenu;
    switch (item->elementType()) {
    case CfcGraphicsObject::BlockType:
        fillBlockMenu(menu, static_cast<CfcBlockElement *>(item), scene, localPoint);
        break;
    case CfcGraphicsObject::InputVarType:
    case CfcGraphicsObject::OutputVarType:
    case CfcGraphicsObject::InOutVarType:
    case CfcGraphicsObject::ConstantType:
    case CfcGraphicsObject::CommentType:
        scene->clearSelection();
        item->setSelected(true);
        addCopyCutHead(menu, scene);
        addDelete(menu, scene);
        break;
    case CfcGraphicsObject::LineType:
        fillLineMenu(menu, static_cast<CfcLineElement *>(item), scene);
        break;
    case CfcGraphicsObject::BranchPointType: {
        auto *bp = static_cast<CfcBranchConnectPoint *>(item);
        scene->clearSelection();
        bp->setSelected(true);
        QAction *del = menu->addAction(tr("Delete"));
        // A branch point can be deleted by itself only when no line is attached to it.
        del->setEnabled(bp->allLines().isEmpty());
        QPointer<CfcBranchConnectPoint> p = bp;
        QObject::connect(del, &QAction::triggered, scene, [p, scene] {
            if (p)
                scene->handleDeleteBranchPoint(p);
        });
        break;
    }
    case CfcGraphicsObject::ConnectorType:
    case CfcGraphicsObject::ContinuationType:
        fillPairMenu(menu, static_cast<CfcConnectorPairEnd *>(item), scene);
        break;
    default:
        // Nothing else owns the menu yet, so it is freed before null is returned.
        delete menu;
        return nullptr;
    }
    return menu;
}

void runItemMenu(CfcGraphicsObject *item, const QPoint &localPoint, const QPoint &screenPoint)
{
    // An action can destroy the item while the menu is running, so afterwards it is touched only
    // through this guard.
    QPointer<CfcGraphicsObject> guard = item;
    QMenu *menu = createItemMenu(item, localPoint);
    CFCgraphicsScene *scene = item ? item->cfcScene() : nullptr;
    if (!menu || !scene) {
        delete menu;
        return;
    }
    // The menu is deleted right after this call, so the prompt has to stay open until the choice
    // has been handled.
    scene->manager()->prompts().menu(menu, screenPoint);
    delete menu;
    // A deleted line has left the scene already.
    if (guard && guard->scene() && guard->elementType() == CfcGraphicsObject::LineType)
        guard->setSelected(false);
}

// The result says whether the item has a text editor, not whether the text changed: cancelling
// still returns true. Blocks, lines and other items without one return false.
bool editItemText(CfcGraphicsObject *item)
{
    CFCgraphicsScene *scene = item ? item->cfcScene() : nullptr;
    if (!scene)
        return false;
    if (item->elementType() == CfcGraphicsObject::CommentType) {
        auto *comment = static_cast<CommentElement *>(item);
        CommentEditDialog dialog(comment->text());
        // A command is pushed only on acceptance, so cancelling leaves no undo step.
        if (scene->manager()->prompts().exec(&dialog) == QDialog::Accepted)
            scene->pushUndoCommand(new SetCommentContentCommand(scene, comment, dialog.text()));
        return true;
    }
    auto *var = dynamic_cast<CfcVarElement *>(item);
    if (!var)
        return false;
    if (var->elementType() == CfcGraphicsObject::ConstantType) {
        bool ok = false;
        const QString value = scene->manager()->prompts().text(nullptr, tr("Constant Value"), tr("Value:"),
                                                               QLineEdit::Normal, var->name(), &ok);
        // An empty value is treated like a cancel, so a constant cannot be emptied here.
        if (ok && !value.isEmpty())
            scene->pushUndoCommand(new RenameVarNameCommand(scene, var, value));
        return true;
    }
    QStringList names = scene->editorHost() ? scene->editorHost()->globalVariableNames() : QStringList();
    if (const PlcPou *pou = scene->pou())
        names += pou->variableNames();
    // A name that is both global and local to the POU is listed once. The set has no fixed order,
    // hence the sort that follows.
    names = QStringList(QSet<QString>(names.begin(), names.end()).values());
    names.sort(Qt::CaseSensitive);
    EditorHost *host = scene->manager()->editorHost();
    // Without a host the dialog gets a null assistant.
    VarRenameDialog dialog(names, var->name(), scene->manager()->prompts(), host ? host->variableAssistant() : nullptr);
    if (scene->manager()->prompts().exec(&dialog) == QDialog::Accepted && !dialog.variableName().isEmpty())
        scene->pushUndoCommand(new RenameVarNameCommand(scene, var, dialog.variableName()));
    return true;
}
