// How the tree nodes of the four pages present themselves: every node is a
// QObject that implements these interfaces; holders of one reach the others by
// a run-time cross-cast (dynamic_cast).
#pragma once

#include <QIcon>
#include <QPair>
#include <QString>

#include "project/InterfaceBase.h"

class QKeyEvent;
class QMimeData;
class QPoint;
class QWidget;
class TreeItemWithComponent;

// The node kinds, one numbering for all pages.
enum ComponentTypeNumber {
    PouComponentType = 1,
    ProgramPouComponentType = 2,
    ProgramInstanceComponentType = 2,
    ProjectInfoComponentType = 3,
    GlobalRootComponentType = 4,
    GlobalVarTableComponentType = 5,
    TasksComponentType = 6,
    IoMappingComponentType = 7,
    ModbusDiagnosisRootComponentType = 8,
    ModbusDiagnosisDeviceComponentType = 9,
    ModbusDiagnosisVariabelComponentType = 10,
    ExtendStatusRootComponentType = 11,
    ExtendStatusComponentType = 12,
    TaskComponentType = 13,
    VariableComponentType = 15,
    IoMappingRootComponentType = 16,
    ExtendIoRootComponentType = 17,
    IoMappingVariabelComponentType = 18,
    FieldRootIoMappingComponentType = 19,
    FieldIoMappingComponentType = 20,
    FieldVariabelComponentType = 21,
    ExtendStatusVariabelComponentType = 22,
    TargetVarsRootComponentType = 25,
    ProgramWorkingStatusComponentType = 26,
    ProgramWorkingStatusVarComponentType = 27,
    ProjectFolderComponentType = 28
};

// The tree-item types: they order sibling items, lower first.
enum ComponentTreeItemType {
    FolderItemType = 1,
    ProjectInfoItemType = 2,
    ProgramItemType = 3,
    FunctionItemType = 4,
    FunctionBlockItemType = 5,
    GlobalRootItemType = 6,
    GlobalVarTableItemType = 7,
    VariableItemType = 8,
    IoMappingRootItemType = 9,
    ExtendIoRootItemType = 10,
    ExtendStatusVariableItemType = 10,
    IoMappingItemType = 11,
    IoMappingVariableItemType = 12,
    FieldVariableItemType = 12,
    FieldRootItemType = 13,
    FieldIoMappingItemType = 14,
    ExtendStatusItemType = 15,
    ModbusDiagnosisRootItemType = 16,
    ModbusDiagnosisDeviceItemType = 17,
    SystemVariableItemType = 18,
    TargetVarsRootItemType = 19,
    TasksItemType = 20,
    TaskItemType = 21
};

class ComponentBaseInterface : public InterfaceBase
{
public:
    QString interfaceName() const override { return QStringLiteral("ComponentBaseInterface"); }
    virtual int componentType() const = 0;
};

class ForProjectTreeInterface : public InterfaceBase
{
public:
    QString interfaceName() const override { return QStringLiteral("ForProjectTreeInterface"); }
    // Made on the first call; the same item afterwards.
    virtual TreeItemWithComponent *treeItem() = 0;
    virtual void showContextMenu(const QPoint &) { }
    virtual void keyPressed(QKeyEvent *) { }
    // None: the node cannot be dragged.
    virtual QMimeData *createMimeData() { return nullptr; }
    virtual void doubleClicked() { }
    virtual void clicked() { }
    virtual bool canDrop(TreeItemWithComponent *, const QMimeData *) { return false; }
    virtual void dropItem(TreeItemWithComponent *, const QMimeData *) { }
};

class ForHandleSubWindowInterFace : public InterfaceBase
{
public:
    QString interfaceName() const override { return QStringLiteral("ForHandleSubWindowInterFace"); }
    virtual QWidget *createSubWindowWidget(QWidget *parent) = 0;
    virtual bool canCloseSubWindow() { return true; }
    virtual QPair<QString, QIcon> subWindowTitleAndIcon() = 0;
};
