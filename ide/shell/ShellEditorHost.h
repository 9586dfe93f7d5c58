// The shell's side of the editors: the programming page's toolbar, actions and
// cursor, and the open project's global variables.
#pragma once

#include "core/EditorHost.h"

class ShellEditorHost : public EditorHost
{
public:
    AddElementInfo *armedInsertion() const override;
    void setPinActionsEnabled(int which, bool enabled) override;
    void updateZoomLabel() override;
    QCursor connectionCursor() const override;
    QList<QAction *> blockPinActions() const override;
    bool isAutoConnectChecked() const override;
    QStringList globalVariableNames() const override;
};
