#include "LogoFbParamsCommand.h"

#include <QCoreApplication>

#include "CFCgraphicsScene.h"
#include "LogoFbElement.h"

LogoFbParamsCommand::LogoFbParamsCommand(CFCgraphicsScene *scene, LogoFbElement *block,
                                         const QMap<QString, QString> &values, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_id(block->localId()), m_before(block->initValues()), m_after(values)
{
    setText(QCoreApplication::translate("CfcUndoCommand", "Set Param"));
}

void LogoFbParamsCommand::apply(const QMap<QString, QString> &values)
{
    // The block is found by its id: undo and redo may have re-created it.
    if (auto *b = dynamic_cast<LogoFbElement *>(block(m_id))) {
        b->initValues() = values;
        b->update();
        m_scene->update();
    }
}
