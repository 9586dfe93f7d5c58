// The body of a POU as the POU sees it. The CFC and ladder editors implement it;
// PlainBodyManager keeps a body as read until its editor is available.
#pragma once

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QStringList>

#include "InterfaceBase.h"
#include "PouPosition.h"

class CfcViewCommands;
class PartlyReadFile;
class LdManagerCommands;
class PlcPou;
class QGraphicsView;
class QWidget;

class UndoInterface : public InterfaceBase
{
public:
    QString interfaceName() const override { return QStringLiteral("UndoInterface"); }
    virtual void redo() = 0;
    virtual void undo() = 0;
    virtual bool canRedo() const = 0;
    virtual bool canUndo() const = 0;
};

class CanMonitoredGraphicInterface
{
public:
    virtual ~CanMonitoredGraphicInterface() = default;
    virtual void setMonitoring(bool on) = 0;
    virtual void refreshMonitorView() = 0;
    virtual QList<quint32> visibleMonitorItems() const = 0;
    virtual void setMonitorInstances(const QStringList &instances) = 0;
};

class PouMonitorInterface
{
public:
    virtual ~PouMonitorInterface() = default;
    virtual void setMonitorEnabled(bool on) = 0;
    virtual void refreshMonitor() = 0;
    virtual QList<quint32> monitorAddresses() = 0;
    virtual CanMonitoredGraphicInterface *monitoredGraphic() = 0;
    virtual QStringList instanceNames() const = 0;
};

// Instance name -> member name -> value text, collected from a body.
using BodyReferencedVariables = QMap<QString, QMap<QString, QString>>;

class BodyManager
{
public:
    enum BodyType { CfcBody = 1, LdBody = 2 };

    BodyManager(const QDomElement &bodyElement, PlcPou *pou) : m_bodyElement(bodyElement), m_pou(pou) { }
    virtual ~BodyManager() = default;
    virtual CanMonitoredGraphicInterface *monitoredGraphic() = 0;
    virtual QGraphicsView *createView() = 0;
    virtual UndoInterface *undoInterface() = 0;
    virtual void saveBody() = 0;
    virtual int bodyType() const = 0;
    virtual void locateElement(const PouPosition &position) = 0;
    virtual void renameVariableReferences(const QString &oldName, const QString &newName) = 0;
    // The instance parameters the body sets, written as structured initial values.
    virtual BodyReferencedVariables referencedVariables() const { return {}; }
    // Ladder bodies: the largest slot count of one network, the size of "MSV";
    // -1 while no editor knows it, and the size read with the POU stays.
    virtual int stackSlotCount() const { return -1; }
    // Changes whenever the last saveBody changed the body element or what is inside it;
    // 0 when the body does not tell.
    virtual quint64 savedStamp() const { return 0; }
    // Notes what of the body element as read a save would not write back; nothing for a
    // body that keeps its element as read.
    virtual void noteUnread(PartlyReadFile &) const { }
    // Once the project is read: a body whose element holds just what a save would write
    // keeps it, so the first save does not compare or write it again.
    virtual void keepIfAsWritten() { }
    // The toolbar's commands of a ladder body; none for the other bodies.
    virtual LdManagerCommands *ladderCommands() { return nullptr; }
    // The toolbar's commands on a view this CFC body made; none for other bodies and views.
    virtual CfcViewCommands *cfcCommands(const QWidget *) { return nullptr; }

    PlcPou *pou() const { return m_pou; }
    QDomElement bodyElement() const { return m_bodyElement; }
    // base_n with the smallest n >= 0 that no variable of the POU has, letter case ignored.
    QString makeUniqueName(const QString &base) const;

protected:
    QDomElement m_bodyElement;
    PlcPou *m_pou;
};

// Keeps the body element as it is: no scene, no undo, nothing to monitor.
class PlainBodyManager : public BodyManager
{
public:
    PlainBodyManager(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
        : BodyManager(bodyElement, pou), m_type(bodyType)
    { }
    CanMonitoredGraphicInterface *monitoredGraphic() override { return nullptr; }
    QGraphicsView *createView() override { return nullptr; }
    UndoInterface *undoInterface() override { return nullptr; }
    void saveBody() override { }
    int bodyType() const override { return m_type; }
    void locateElement(const PouPosition &) override { }
    void renameVariableReferences(const QString &, const QString &) override { }

private:
    int m_type;
};

// Creates the body manager of a language: plain bodies here, the editors' own in
// theirs. The owner of the editors hands its factory to the projects it opens.
class BodyManagerFactory
{
public:
    virtual ~BodyManagerFactory();
    virtual BodyManager *createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou);
    virtual BodyManager *createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou);
};
