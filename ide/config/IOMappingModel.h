// The table model of one IO mapping: ten columns over its channels, the cells the
// channel's kind allows editable, every accepted edit one step of the mapping's undo stack.
#pragma once

#include <QAbstractTableModel>

class IoMapping;
struct IoMappingRecord;

class IOMappingModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, VariableColumn, TypeColumn, OptionColumn, DefaultColumn, MinColumn,
                  MaxColumn, AddressColumn, ModbusAddressColumn, DescriptionColumn, ColumnCount };

    explicit IOMappingModel(IoMapping *mapping);
    IoMapping *mapping() const { return m_mapping; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The checks of a new variable name, each failure shown in a warning box.
    bool checkVariableName(const QString &name) const;
    void recordEdit(int row, int column, const QVariant &newValue, const QVariant &oldValue);
    // An undo command's value, applied without recording and, for the Option, without
    // touching the range (the macro's own steps restore it).
    bool replay(int row, int column, const QVariant &value);

    // Around a replacement of the channel list.
    void beginReplace() { beginResetModel(); }
    void endReplace() { endResetModel(); }

private:
    bool setVariable(const IoMappingRecord &r, int row, const QString &text);
    bool setOption(IoMappingRecord &r, int row, const QString &text);
    bool setNumber(IoMappingRecord &r, int row, int column, const QVariant &value);

    IoMapping *m_mapping;
    bool m_replaying = false;
};
