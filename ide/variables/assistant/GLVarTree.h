// The variable assistant tree: a snapshot of every variable a program or an HMI
// item can refer to, built from the programming page's project tree, with each
// function-block instance opened up into its members.
#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "variables/Variable.h"

class Project;
class QTreeWidgetItem;

class IGLNode
{
public:
    enum Kind { VariableKind = 0, InstanceKind = 1, TableKind = 2 };
    virtual ~IGLNode();
    virtual int nodeType() const = 0;
    virtual QString name() const = 0;
    virtual QString type() const = 0;
    virtual QString description() const = 0;
    virtual IGLNode *addChild(IGLNode *node);
    virtual IGLNode *child(int row) const;
    virtual int childCount() const;
    virtual int indexOf(const IGLNode *node) const;
    virtual QIcon icon() const { return QIcon(); }
    IGLNode *parent() const { return m_parent; }
    // The node's row below its parent, kept when it is added.
    int row() const { return m_row; }

protected:
    IGLNode *adopt(IGLNode *node, int row);
    // Owned children of the nodes that have them.
    QList<IGLNode *> m_children;

private:
    IGLNode *m_parent = nullptr;
    int m_row = 0;
};

class GLVarNode : public IGLNode
{
public:
    explicit GLVarNode(const Variable &variable) : m_variable(variable) { }
    QString name() const override { return m_variable.name(); }
    QString type() const override { return m_variable.type(); }
    QString description() const override { return m_variable.description(); }
    IGLNode *addChild(IGLNode *node) override;
    IGLNode *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOf(const IGLNode *) const override { return -1; }
    const Variable &variable() const { return m_variable; }

private:
    Variable m_variable;
};

class GLBaseVarNode : public GLVarNode
{
public:
    using GLVarNode::GLVarNode;
    int nodeType() const override { return VariableKind; }
};

class GLFBVarNode : public GLVarNode
{
public:
    using GLVarNode::GLVarNode;
    int nodeType() const override { return InstanceKind; }
    IGLNode *addChild(IGLNode *node) override { return IGLNode::addChild(node); }
    IGLNode *child(int row) const override { return IGLNode::child(row); }
    int childCount() const override { return IGLNode::childCount(); }
    int indexOf(const IGLNode *node) const override { return IGLNode::indexOf(node); }
};

class GLTableNode : public IGLNode
{
public:
    GLTableNode(const QString &name, const QIcon &icon, const QString &tableType = QString())
        : m_icon(icon), m_name(name), m_tableType(tableType)
    { }
    int nodeType() const override { return TableKind; }
    QString name() const override { return m_name; }
    QString type() const override { return QString(); }
    QString description() const override { return QString(); }
    QIcon icon() const override { return m_icon; }
    QString tableType() const { return m_tableType; }

private:
    QIcon m_icon;
    QString m_name;
    QString m_tableType;
};

class GLVarTree
{
public:
    GLVarTree();
    ~GLVarTree();
    // With a project, the tree is built anew from its programming tree; without,
    // only the binding changes. fullPath opens programs up fully ("Program" nodes).
    void rebuild(Project *project, bool fullPath = true);
    IGLNode *root() const { return m_root.get(); }
    IGLNode *buildItemNode(QTreeWidgetItem *item);
    IGLNode *buildVariableNode(const Variable &variable);

private:
    // typePath: the function-block types being opened, upper-cased; a type already
    // on it stops the opening (a block holding itself under another letter case).
    IGLNode *buildVariableNode(const Variable &variable, QStringList &typePath);

    std::unique_ptr<IGLNode> m_root;
    QPointer<Project> m_project;
    bool m_fullPath = true;
};
