// The shell's side of the editors: the programming page's toolbar, actions and
// cursor, and the open project's global variables and variable assistant.
#pragma once

#include "core/EditorHost.h"

class MainProcessControl;
class ProgrammingMainWindow;

class ShellEditorHost : public EditorHost
{
public:
    // Both outlive the host.
    ShellEditorHost(ProgrammingMainWindow &page, MainProcessControl &control) : m_page(page), m_control(control) { }

    AddElementInfo *armedInsertion() const override;
    void setPinActionsEnabled(int which, bool enabled) override;
    void updateZoomLabel() override;
    QCursor connectionCursor() const override;
    QList<QAction *> blockPinActions() const override;
    bool isAutoConnectChecked() const override;
    QStringList globalVariableNames() const override;
    VariableAssistant *variableAssistant() const override;
    std::optional<QPoint> insertVariablePlace() const override { return m_insertVariablePlace; }
    void keepInsertVariablePlace(const QPoint &place) override { m_insertVariablePlace = place; }

private:
    ProgrammingMainWindow &m_page;
    MainProcessControl &m_control;
    std::optional<QPoint> m_insertVariablePlace;
};
