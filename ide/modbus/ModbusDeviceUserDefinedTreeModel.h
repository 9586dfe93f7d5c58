// The register tree of a device of a user-defined type: the type fixes blocks
// and registers, only the bindings to field variables change.
#pragma once

#include "ModbusTreeModel.h"

class ModbusDeviceUserDefinedTreeModel : public ModbusTreeModel
{
    Q_OBJECT
public:
    explicit ModbusDeviceUserDefinedTreeModel(ModbusRootItem *root, ModbusConfigServices *services = nullptr,
                                              QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int modelType() const override { return UserDefinedModel; }

    // The structure is the type's.
    void removeItem(const QModelIndex &) override { }
    void moveUp(const QModelIndex &) override { }
    void moveDown(const QModelIndex &) override { }

    // Flags every register bound to the variable.
    void markBindingInvalid(const QString &label, bool *changed);
};
