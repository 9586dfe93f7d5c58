// The entries of one enumeration as a "Value"/"Description" table with its own
// undo stack and the "DisplayEnumCopy" clipboard line.
#pragma once

#include "EnumValueItem.h"
#include "DisplayResourceTableModel.h"
#include "ResourceUndoCommand.h"


class DisplayEnumComponent;

class EnumerateModel : public DisplayResourceTableModel
{
    Q_OBJECT
public:
    explicit EnumerateModel(DisplayEnumComponent *enumeration, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    DisplayEnumComponent *enumeration() const { return m_enumeration; }
    QStringList rowTexts(int row) const;
    void copyEnumValue(int row);
    static bool isNumeric(const QString &text);

    // Replays of the undo commands: the exact entry, no checks, nothing recorded.
    void insertExact(int row, const EnumValueItem &entry);
    void removeExact(int row);
    void setExact(int row, int column, const QVariant &value);

public slots:
    void appendEnumValue();
    void deleteEnumValue(int row);
    void pasteFromClipboard();

protected:
    int entryCount() const override;

private:
    DisplayEnumComponent *m_enumeration;
};

using EnumerativesUndoCommand = ResourceUndoCommand<EnumerateModel>;
using EnumEditCellUndoCommand = ResourceEditCellCommand<EnumerateModel>;

// Append and paste: the entry that was added, at the row it was added to.
class EnumAppendUndoCommand : public EnumerativesUndoCommand
{
public:
    EnumAppendUndoCommand(EnumerateModel *model, int row, const EnumValueItem &entry);
    void undo() override;
    void redo() override;
    int commandType() const override { return 1; }

private:
    int m_row;
    EnumValueItem m_entry;
};

class EnumDeleteUndoCommand : public EnumerativesUndoCommand
{
public:
    EnumDeleteUndoCommand(EnumerateModel *model, int row, const EnumValueItem &entry);
    void undo() override;
    void redo() override;
    int commandType() const override { return 2; }

private:
    int m_row;
    EnumValueItem m_entry;
};

class EnumPasteUndoCommand : public EnumerativesUndoCommand
{
public:
    EnumPasteUndoCommand(EnumerateModel *model, int row, const EnumValueItem &entry);
    void undo() override;
    void redo() override;
    int commandType() const override { return 3; }

private:
    int m_row;
    EnumValueItem m_entry;
};
