/*
 * Binds to one project and hands out a dialog for picking one of its variables. A request first
 * looks for cycles in the data types; a cycle is reported through the prompts and ends the
 * request. Otherwise the tree is rebuilt between the model's begin and end calls, and the single
 * dialog is created or reset. The project is held weakly, so its deletion counts as being unbound.
 */
#include "VariableAssistant.h"

#include "variables/DataTypeAov.h"
#include "GLVarTree.h"
#include "project/Project.h"
#include "VarAssistantDialog.h"

#include "foundation/UserPrompts.h"


VariableAssistant::VariableAssistant()
    : m_aov(std::make_unique<DataTypeAov>()), m_tree(std::make_unique<GLVarTree>()),
      m_model(std::make_unique<VarAssistantModel>(m_tree.get())), m_filter(std::make_unique<VarAssistantSortModel>())
{
    m_filter->setSourceModel(m_model.get());
}

// The dialog before the models it shows.
VariableAssistant::~VariableAssistant() { delete m_dialog.data(); }

// The prompts are held as a plain pointer, so they must outlive the binding.
void VariableAssistant::setProject(Project *project, UserPrompts *prompts)
{
    m_project = project;
    m_prompts = prompts;
    m_aov->setProject(project);
}

Project *VariableAssistant::project() const { return m_project.data(); }

VarAssistantDialog *VariableAssistant::dialog() const { return m_dialog.data(); }

PlcPou *VariableAssistant::findPou(const QString &name) const
{
    return m_project ? m_project->findPou(name) : nullptr;
}

QString VariableAssistant::cycleMessage(const QList<QStringList> &cycles)
{
    if (cycles.isEmpty())
        return QString();
    QString text = QStringLiteral("Cycular dependency in data types!\n");
    for (const QStringList &cycle : cycles) {
        // The first name is repeated below to close the ring: A and B become A->B->A.
        for (const QString &name : cycle)
            text += name + QStringLiteral("->");
        text += cycle.value(0) + QStringLiteral(";\n");
    }
    text += QStringLiteral("Please resolve this issue first!");
    return text;
}

bool VariableAssistant::reportCycles()
{
    // The check runs on the bound project only; the project may have gone meanwhile.
    m_aov->setProject(m_project.data());
    if (!m_project)
        return false;
    const QString text = cycleMessage(m_aov->findCycles());
    if (text.isEmpty())
        return false;
    handedPrompts(m_prompts, "The variable assistant").warning(nullptr, QStringLiteral("Error"), text);
    return true;
}

bool VariableAssistant::checkDataTypeCycles() { return reportCycles(); }

bool VariableAssistant::refreshTree()
{
    if (reportCycles())
        return false;
    // The tree under the model changes here, so the model is told before and after.
    if (m_model)
        m_model->beginRebuild();
    m_tree->rebuild(m_project.data(), m_fullPathMode);
    if (m_model)
        m_model->endRebuild();
    return true;
}

VarAssistantDialog *VariableAssistant::showDialog(bool fullPath)
{
    if (!m_project || !m_model)
        return nullptr;
    m_fullPathMode = fullPath;
    const bool refreshed = refreshTree();
    // Back to true before the result is looked at, so a refused bare-name request leaves no trace;
    // the mode matters while the tree is being built.
    m_fullPathMode = true;
    if (!refreshed)
        return nullptr;
    if (!m_dialog) {
        m_dialog = new VarAssistantDialog;
        m_dialog->setModels(m_filter.get(), m_model.get());
    } else {
        m_dialog->reset();
    }
    return m_dialog.data();
}
