// The register tree of a generic device of the project: blocks, registers and
// their bindings to field variables all edited on the device's page.
#pragma once

#include "ModbusTreeModel.h"

class ModbusGenericDeviceTreeModel : public ModbusTreeModel
{
    Q_OBJECT
public:
    explicit ModbusGenericDeviceTreeModel(ModbusRootItem *root, ModbusConfigServices *services = nullptr,
                                          QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int modelType() const override { return GenericModel; }

    // Flags the first register bound to the variable at that address.
    void markBindingInvalid(const QString &label, const QString &dataBlock, bool *changed);
};
