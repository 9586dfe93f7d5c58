// Pasting the CFC clipboard: the items are built anew from the text on every
// execution, placed at the paste position, joined by the lines whose both ends
// were pasted and given new ids, pair indices and instance names.
#pragma once

#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>

#include "CfcUndoCommands.h"

class CfcPasteItemsCommand : public CfcUndoCommand
{
public:
    CfcPasteItemsCommand(CFCgraphicsScene *scene, const QString &clipboardText, const QPoint &pastePosition,
                         QUndoCommand *parent = nullptr);
    int commandType() const override { return 24; }
    void redo() override;
    void undo() override;

    // Chooses the instance names before the push: an instance keeps its name
    // only when the POU declares it and no block of the body uses it; any
    // other gets a unique name, declared at the first execution.
    void chooseInstanceNames();
    // The one function-block instance of the paste, when it holds exactly one
    // block and that block is an instance: its proposed name; empty otherwise.
    QString singleInstanceName() const;
    void setSingleInstanceName(const QString &name);

    QList<int> elementIds() const { return m_elementIds; }
    QList<int> lineIds() const { return m_lineIds; }

private:
    struct Built
    {
        QList<CfcElementWithLocalId *> items;
        QList<CfcLineElement *> lines;
        int blocks = 0;
        int pairs = 0;
        QRectF bounds;
        // Item index of each block → its place among the text's elements.
        QMap<int, int> ordinals;
    };
    // blocksOnly: the blocks alone, unplaced, for choosing their names.
    Built build(bool blocksOnly = false) const;
    void tidyBranchPoints();

    QString m_text;
    QPoint m_position;
    int m_pairBase;
    QList<int> m_elementIds;
    QList<int> m_lineIds;
    // Element place in the text → the instance name the pasted block takes.
    QMap<int, QString> m_instanceNames;
    // Element place → its type, for the instances declared at the first execution.
    QMap<int, QString> m_declare;
    int m_singleIndex = -1;
};
