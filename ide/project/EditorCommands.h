// The commands the programming page's toolbars ask of the active body editor.
// The ladder body manager and the CFC view implement them; the page gets both
// from the body manager (BodyManager::ladderCommands, BodyManager::cfcCommands),
// so a body without them is no target.
#pragma once

#include <QString>

class LdManagerCommands
{
public:
    virtual ~LdManagerCommands() = default;
    // "-||-" normally open, "-|/|-" normally closed.
    virtual void insertContact(const QString &kind) = 0;
    virtual void insertCoil() = 0;
    virtual void insertBlock() = 0;
    virtual void insertBranch() = 0;
    virtual void insertBranchAbove() = 0;
    virtual void appendNewNetwork() = 0;
    virtual void deleteNetworkHandle() = 0;
    virtual void openAllNetwork() = 0;
    virtual void closeAllNetwork() = 0;
};

class CfcViewCommands
{
public:
    virtual ~CfcViewCommands() = default;
    // Whole percent.
    virtual int zoomFactor() const = 0;
    virtual void enableEnEno() = 0;
    virtual void increasePins() = 0;
    virtual void decreasePins() = 0;
    // Ends a pending insertion or line.
    virtual void handleEscKeyEvent() = 0;
};
