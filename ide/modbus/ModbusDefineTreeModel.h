// The register tree of a user-defined device type in the definition editor:
// names, types and descriptions of registers and the timing of blocks.
#pragma once

#include "ModbusTreeModel.h"

class ModbusDefineTreeModel : public ModbusTreeModel
{
    Q_OBJECT
public:
    explicit ModbusDefineTreeModel(ModbusRootItem *root, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int modelType() const override { return DefineModel; }
};
