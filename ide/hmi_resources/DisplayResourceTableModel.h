// The entry table of an enumeration or an image list: one row an entry, the
// kind's column titles, every cell editable, and the table's own undo stack.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QUndoStack>

class DisplayResourceTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    DisplayResourceTableModel(const QStringList &titles, Qt::ItemFlags extraFlags, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QUndoStack *undoStack() { return &m_undoStack; }

protected:
    virtual int entryCount() const = 0;
    QUndoStack m_undoStack;

private:
    QStringList m_titles;
    Qt::ItemFlags m_extraFlags;
};
