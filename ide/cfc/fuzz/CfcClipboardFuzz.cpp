// Fuzz target of the CFC clipboard reader: any bytes as the "CfcCopyItemList"
// payload, pasted into an empty body, undone and redone.
#include <QCoreApplication>
#include <QDomDocument>
#include <QMimeData>

#include "cfc/CFCManager.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CfcClipboard.h"
#include "cfc/CfcPasteItemsCommand.h"
#include "foundation/fuzz/FuzzApplication.h"

// Returns 0 for every input; a finding shows only as a crash or a sanitizer report.
int cfcClipboardFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    QMimeData mime;
    mime.setData(CfcClipboard::MimeType, QByteArray(reinterpret_cast<const char *>(data), int(size)));
    QString text;
    // Input that yields no payload text ends here, before a body is made.
    if (!CfcClipboard::payloadText(&mime, &text))
        return 0;
    QDomDocument document;
    document.setContent(QStringLiteral("<project><FBD/></project>"));
    QDomElement fbd = document.documentElement().firstChildElement(QStringLiteral("FBD"));
    CFCManager *manager = CFCManager::createNew(fbd, nullptr);
    CFCgraphicsScene *scene = manager->scene();
    auto *paste = new CfcPasteItemsCommand(scene, text, QPoint(413, 287));
    paste->chooseInstanceNames();
    scene->pushUndoCommand(paste);
    // The push has already run the paste once. The redo therefore pastes into what the undo left,
    // and the save then writes that result.
    scene->undoStack()->undo();
    scene->undoStack()->redo();
    manager->saveBody();
    delete manager;
    // A fuzzing process runs no event loop between inputs, so deferred deletions are carried out
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
