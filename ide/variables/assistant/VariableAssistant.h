// The open project's variable assistant, owned by the project's manager and
// handed to those who pick variables: bound to the project, it keeps the
// variable tree with its models and the selection dialog, rebuilt for every
// request, and answers the data-type cycle check of the build.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class DataTypeAov;
class GLVarTree;
class PlcPou;
class Project;
class UserPrompts;
class VarAssistantDialog;
class VarAssistantModel;
class VarAssistantSortModel;

class VariableAssistant : public QObject
{
    Q_OBJECT
public:
    VariableAssistant();
    ~VariableAssistant() override;

    // The prompts show the cycle message of this project's checks.
    void setProject(Project *project, UserPrompts *prompts);
    Project *project() const;
    PlcPou *findPou(const QString &name) const;
    // True when the project's function-block types hold a cycle; the message was shown.
    bool checkDataTypeCycles();
    bool refreshTree();
    // The selection dialog ready to run, or none (no project, or a cycle).
    VarAssistantDialog *showDialog(bool fullPath);
    bool fullPathMode() const { return m_fullPathMode; }

    GLVarTree *tree() const { return m_tree.get(); }
    VarAssistantModel *model() const { return m_model.get(); }
    VarAssistantSortModel *filterModel() const { return m_filter.get(); }
    VarAssistantDialog *dialog() const;

    // The text of the cycle message for the cycles found; empty without one.
    static QString cycleMessage(const QList<QStringList> &cycles);

private:
    bool reportCycles();

    QPointer<Project> m_project;
    UserPrompts *m_prompts = nullptr;
    std::unique_ptr<DataTypeAov> m_aov;
    std::unique_ptr<GLVarTree> m_tree;
    std::unique_ptr<VarAssistantModel> m_model;
    std::unique_ptr<VarAssistantSortModel> m_filter;
    QPointer<VarAssistantDialog> m_dialog;
    bool m_fullPathMode = true;
};
