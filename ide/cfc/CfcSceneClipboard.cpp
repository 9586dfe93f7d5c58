/*
 * Puts the scene's selection on the system clipboard and brings clipboard items back as an
 * undoable step. Copying turns the selected items into text and wraps it as mime data; pasting
 * hands that text to an undo command, settles the instance names on it and then pushes it. Nothing
 * but the scene pointer is kept between calls, so the clipboard's content alone decides what a
 * paste inserts.
 */
#include "CfcSceneClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "CFCgraphicsScene.h"
#include "CfcBlockElement.h"
#include "CfcClipboard.h"
#include "CfcPasteItemsCommand.h"
#include "RenameInstanceDialog.h"
#include "CFCManager.h"
#include "foundation/UserPrompts.h"

CfcSceneClipboard::CfcSceneClipboard(CFCgraphicsScene *scene) : m_scene(scene) { }

void CfcSceneClipboard::copy()
{
    QGuiApplication::clipboard()->setMimeData(CfcClipboard::mimeData(CfcClipboard::copyText(m_scene->selectedItems())));
}

void CfcSceneClipboard::cut()
{
    // The copy reads the current selection, so it has to run while the items are still on the
    // scene.
    copy();
    m_scene->deleteItems();
}

void CfcSceneClipboard::paste(const QPoint &scenePos)
{
    QString text;
    if (!CfcClipboard::payloadText(QGuiApplication::clipboard()->mimeData(), &text))
        return;
    auto *command = new CfcPasteItemsCommand(m_scene, text, scenePos);
    // Has to run before the proposal is read below, which is empty when there is no single name to
    // confirm.
    command->chooseInstanceNames();
    // Asked before the push: no dialog runs inside the undo stack. Cancel keeps the proposal.
    const QString proposal = command->singleInstanceName();
    if (!proposal.isEmpty()) {
        PlcPou *p = m_scene->pou();
        UserPrompts &prompts = m_scene->manager()->prompts();
        RenameInstanceDialog dialog(
            [p, &prompts](const QString &name) { return CfcBlockElement::checkInstanceName(prompts, p, name); },
            proposal);
        if (prompts.exec(&dialog) == QDialog::Accepted)
            command->setSingleInstanceName(dialog.newInstanceName());
    }
    m_scene->pushUndoCommand(command);
}

bool CfcSceneClipboard::hasItems()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(CfcClipboard::MimeType);
}
