// What an editor asks of the page that shows it and of the open project: the
// element the toolbar armed, the page's pin actions, zoom label and cursor, the
// auto-connect switch, the global variables, the project's variable picker and where the
// Insert Variable box last stood. The shell implements it; the
// editors' owner hands it to the bodies it makes. Without one an editor works
// alone: nothing armed, no page to update, no global variables.
#pragma once

#include <QCursor>
#include <QList>
#include <QPoint>
#include <QStringList>

#include <optional>

class AddElementInfo;
class QAction;
class VariableAssistant;

class EditorHost
{
public:
    virtual ~EditorHost() = default;

    // The page's pin actions that setPinActionsEnabled switches; another value switches none.
    enum PinActions { AllPinActions = 0, MorePinsAction = 1, FewerPinsAction = 2 };

    virtual AddElementInfo *armedInsertion() const = 0;
    // which: a PinActions value.
    virtual void setPinActionsEnabled(int which, bool enabled) = 0;
    virtual void updateZoomLabel() = 0;
    virtual QCursor connectionCursor() const = 0;
    // The page's actions on a block's pins, for the block's menu.
    virtual QList<QAction *> blockPinActions() const = 0;
    virtual bool isAutoConnectChecked() const = 0;
    virtual QStringList globalVariableNames() const = 0;
    // The open project's variable assistant; none without a project.
    virtual VariableAssistant *variableAssistant() const { return nullptr; }
    // Where the Insert Variable box's contents stood when it last closed, so that it opens there again; none before.
    virtual std::optional<QPoint> insertVariablePlace() const { return std::nullopt; }
    virtual void keepInsertVariablePlace(const QPoint &) { }
};
