/*
 * Shows one component's table at a time: showComponent() retargets the open sub-window or wraps
 * the kept editor in a new one, and forgetSubWindow(), called as the sub-window closes, clears the
 * pointers so that the next call builds a window again.
 */
#include "CommissioningMdiArea.h"

#include "CommissioningEditor.h"
#include "CommissioningSubWindow.h"
#include "ConfigParamComponent.h"

CommissioningMdiArea::CommissioningMdiArea(QWidget *parent) : MyMdiArea(parent) { }

// After a close the editor has no parent window to destroy it, so the area does; deleting null is
// harmless.
CommissioningMdiArea::~CommissioningMdiArea() { delete m_editor; }

CommissioningTableView *CommissioningMdiArea::tableView() const { return m_editor ? m_editor->tableView() : nullptr; }

void CommissioningMdiArea::forgetSubWindow()
{
    m_subWindow = nullptr;
    m_component = nullptr;
}

void CommissioningMdiArea::showComponent(ConfigParamComponent *component, const QString &title, const QIcon &icon)
{
    m_component = component;
    ConfigParamModel *model = component ? component->model() : nullptr;
    if (m_subWindow) {
        if (model != m_editor->model())
            m_editor->setModel(model);
        m_editor->setWindowIcon(icon);
        m_editor->setWindowTitle(title);
        m_subWindow->setWindowIcon(icon);
        m_subWindow->setWindowTitle(title);
        setActiveSubWindow(m_subWindow);
        return;
    }
    auto *window = new CommissioningSubWindow;
    if (!m_editor)
        m_editor = new CommissioningEditor;
    if (model != m_editor->model())
        m_editor->setModel(model);
    m_editor->setWindowIcon(icon);
    m_editor->setWindowTitle(title);
    window->setWidget(m_editor);
    // Closing destroys the window, so its close handler takes the editor out first.
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_subWindow = window;
    addSubWindow(window);
    window->show();
}
