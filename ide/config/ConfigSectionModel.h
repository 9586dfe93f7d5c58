// The parameter table of one system-parameter section: eight columns, only the value
// editable; every accepted edit one step of the section's own undo stack.
#pragma once

#include <QAbstractTableModel>
#include <QUndoStack>

class ConfigSection;

class ConfigSectionModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { AddressColumn, NameColumn, ValueColumn, UnitColumn, DefaultColumn, MinColumn, MaxColumn,
                  DescriptionColumn, ColumnCount };
    static constexpr int OptionsRole = Qt::UserRole + 1;

    explicit ConfigSectionModel(ConfigSection *section, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QUndoStack *undoStack() { return &m_undoStack; }
    // A value of an undo step: applied without recording.
    bool replay(int row, int column, const QVariant &value);

private:
    bool m_inUndo = false;
    ConfigSection *m_section;
    QUndoStack m_undoStack;
};
