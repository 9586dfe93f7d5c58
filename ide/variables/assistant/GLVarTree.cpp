/*
 * Turns the items of the project tree into a separate tree of plain nodes that a picker can show
 * and walk. rebuild starts at the project info item and buildItemNode recurses through the
 * grouping items; at a program or variable table it turns to the variables, where
 * buildVariableNode opens function-block instances into their members. buildItemNode returns null
 * for an item with nothing to offer, and addChild ignores null, so such an item leaves no node. A
 * parent owns its children, and the tree owns the root.
 */
#include "GLVarTree.h"

#include "project/BlockDescription.h"
#include "core/ComponentInterfaces.h"
#include "variables/LocalVarTableManager.h"
#include "tree/PouComponent.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "tree/ProjectFolderComponent.h"
#include "tree/ProjectInfoComponent.h"
#include "tree/ProjectManager.h"
#include "foundation/SharedTables.h"
#include "core/TreeItemWithComponent.h"
#include "tree/VariableBranchComponents.h"
#include "project/plc_pou.h"

IGLNode::~IGLNode() { qDeleteAll(m_children); }

// Records where the node hangs. The row must equal its index in m_children, because indexOf looks
// there instead of searching.
IGLNode *IGLNode::adopt(IGLNode *node, int row)
{
    node->m_parent = this;
    node->m_row = row;
    return node;
}

IGLNode *IGLNode::addChild(IGLNode *node)
{
    if (!node)
        return nullptr;
    m_children.append(node);
    return adopt(node, m_children.size() - 1);
}

IGLNode *IGLNode::child(int row) const { return m_children.value(row, nullptr); }

int IGLNode::childCount() const { return m_children.size(); }

int IGLNode::indexOf(const IGLNode *node) const
{
    // The stored row is checked against the list, so null or a node of another parent gives -1
    // rather than a wrong row.
    if (node && node->m_parent == this && m_children.value(node->m_row) == node)
        return node->m_row;
    return -1;
}

IGLNode *GLVarNode::addChild(IGLNode *node)
{
    // A leaf takes no children; the node would otherwise be lost.
    delete node;
    return nullptr;
}

GLVarTree::GLVarTree() = default;
GLVarTree::~GLVarTree() = default;

void GLVarTree::rebuild(Project *project, bool fullPath)
{
    m_project = project;
    m_fullPath = fullPath;
    if (!project || !project->projectManager() || !project->projectManager()->projectInfoComponent())
        return;
    QTreeWidgetItem *rootItem = project->projectManager()->projectInfoComponent()->treeItem();
    // The new tree is complete before reset deletes the old one. Pointers to earlier nodes are
    // dead afterwards, so a model over this tree must be inside a model reset while this runs.
    m_root.reset(buildItemNode(rootItem));
}

namespace {
bool isElementaryTypeName(const QString &type) { return varTypeNameIndexes.contains(type); }

void addVariables(GLVarTree *tree, IGLNode *node, const QList<Variable *> &variables)
{
    for (const Variable *v : variables)
        node->addChild(tree->buildVariableNode(*v));
}
} // namespace

IGLNode *GLVarTree::buildItemNode(QTreeWidgetItem *item)
{
    auto *withComponent = dynamic_cast<TreeItemWithComponent *>(item);
    if (!withComponent || !withComponent->getComponent())
        return nullptr;
    auto *component = dynamic_cast<ComponentBaseInterface *>(withComponent->getComponent());
    if (!component)
        return nullptr;
    const int type = component->componentType();
    const QString text = item->text(0);
    const QIcon icon = item->icon(0);
    switch (type) {
    case ProgramPouComponentType: {
        auto *pouComponent = dynamic_cast<PouComponent *>(component);
        if (!pouComponent || !pouComponent->plcPou() || !pouComponent->plcPou()->variableTableManager())
            return nullptr;
        const QList<Variable *> &variables = pouComponent->plcPou()->variableTableManager()->variablesRef();
        // The "Program" mark makes VarAssistantModel::selectedPath put the program's name in
        // front: a variable Speed in Main reads Main.Speed with it and Speed without.
        auto *node = new GLTableNode(text, icon, m_fullPath ? QStringLiteral("Program") : QString());
        if (m_fullPath) {
            addVariables(this, node, variables);
        } else {
            // The short form keeps only variables whose type name is in varTypeNameIndexes;
            // others, such as function-block instances, are left out rather than shown closed.
            for (const Variable *v : variables) {
                if (isElementaryTypeName(v->type()))
                    node->addChild(new GLBaseVarNode(*v));
            }
        }
        return node;
    }
    case ProjectInfoComponentType:
    case GlobalRootComponentType:
    case ModbusDiagnosisRootComponentType:
    case ExtendStatusRootComponentType:
    case IoMappingRootComponentType:
    case 17: // the expansion-module IO branch
    case FieldRootIoMappingComponentType:
    case TargetVarsRootComponentType:
    case ProjectFolderComponentType: {
        // Folders are walked like the other grouping nodes, so programs kept in one are offered.
        auto *node = type == ProjectInfoComponentType ? new GLTableNode(QStringLiteral("root"), QIcon())
                                                      : new GLTableNode(text, icon);
        for (int i = 0; i < item->childCount(); ++i)
            node->addChild(buildItemNode(item->child(i)));
        return node;
    }
    case GlobalVarTableComponentType:
    case IoMappingComponentType:
    case ModbusDiagnosisDeviceComponentType:
    case ExtendStatusComponentType:
    case FieldIoMappingComponentType:
    case ProgramWorkingStatusComponentType: {
        auto *tableComponent = dynamic_cast<VariableTableComponent *>(component);
        if (!tableComponent || !tableComponent->table())
            return nullptr;
        auto *node = new GLTableNode(text, icon);
        // Tables open their instances whatever m_fullPath says; it only changes programs.
        addVariables(this, node, tableComponent->table()->variablesRef());
        return node;
    }
    default:
        return nullptr;
    }
}

IGLNode *GLVarTree::buildVariableNode(const Variable &variable)
{
    QStringList typePath;
    return buildVariableNode(variable, typePath);
}

IGLNode *GLVarTree::buildVariableNode(const Variable &variable, QStringList &typePath)
{
    const QString type = variable.type();
    // typePath holds the types open above this variable. If Pump holds a Valve and Valve holds a
    // Pump, the path is [PUMP, VALVE] when the inner Pump is reached, so that one becomes a leaf
    // and the recursion ends.
    if (!m_project || type.isEmpty() || typePath.contains(type.toUpper()))
        return new GLBaseVarNode(variable);
    if (PlcPou *pou = m_project->findPou(type)) {
        // A project POU of this name settles the matter: if it is not a function block, the
        // variable is a leaf and the interface store is not asked.
        auto *fb = dynamic_cast<PlcFb *>(pou);
        if (!fb || !fb->variableTableManager())
            return new GLBaseVarNode(variable);
        auto *node = new GLFBVarNode(variable);
        typePath.append(type.toUpper());
        for (const Variable *member : fb->variableTableManager()->variablesRef())
            node->addChild(buildVariableNode(*member, typePath));
        // Taken off again so that a sibling of the same type is opened too; only nesting counts as
        // a repeat.
        typePath.removeLast();
        return node;
    }
    // Types the project does not define are looked up in the interface store, and a function
    // block's pins become the members.
    PouInterfaceStore *store = m_project->interfaceStore();
    const BlockDescription description = store ? store->blockDescription(type) : BlockDescription();
    if (!description.isFunctionBlock)
        return new GLBaseVarNode(variable);
    auto *node = new GLFBVarNode(variable);
    typePath.append(type.toUpper());
    for (const Variable &pin : description.pins())
        node->addChild(buildVariableNode(pin, typePath));
    typePath.removeLast();
    return node;
}
