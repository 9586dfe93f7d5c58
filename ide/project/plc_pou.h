// The POUs of the open project: programs, function blocks and functions.
#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QStringList>

#include "BodyManager.h"
#include "VantixEvent.h"

class LocalVarTableManager;
class PartlyReadFile;
class PouDomHelper;
class Project;
class PouMonitorImpl;
class QWidget;
class UserPrompts;

class PlcPou : public QObject, public VantixEventInterface
{
    Q_OBJECT

public:
    enum PouType { FunctionPou = 3, FunctionBlockPou = 4, ProgramPou_ = 5 };

    ~PlcPou() override;

    virtual QList<quint32> monitorAddresses();
    void handleVantixEvent(VantixEvent *event) override;
    // bodies makes the body; without one it stays plain.
    virtual void createNewCfc(QDomElement pousElement, BodyManagerFactory *bodies);
    virtual void createNewLd(QDomElement pousElement, BodyManagerFactory *bodies);
    virtual void save();
    virtual void createVariableTableManager() = 0;

    // Builds a POU from an existing element, its body made by bodies (plain without one);
    // none for an unknown "pouType" or a body the IDE cannot edit.
    static PlcPou *createFromXml(const QDomElement &pouElement, Project *project, BodyManagerFactory *bodies);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // Catalogue entry follows the name: the old entry goes, the new one comes.
    void rename(const QString &newName);
    QString documentation() const { return m_documentation; }
    void setDocumentation(const QString &text) { m_documentation = text; }
    quint32 pouType() const { return m_pouType; }
    quint32 id() const { return m_id; }
    LocalVarTableManager *variableTableManager() const { return m_variableTableManager; }
    BodyManager *bodyManager() const { return m_bodyManager; }
    PouDomHelper *domHelper() const { return m_domHelper; }
    QDomElement pouElement() const;
    UndoInterface *undoInterface() const;
    void setEventReceiver(VantixEventInterface *receiver) { m_eventReceiver = receiver; }
    Project *ownerProject() const { return m_ownerProject; }
    void commit() { save(); }

    // The editor of the POU's kind, without views; none for an unknown kind.
    // Both live with the widgets (project ui library); the editor's drags go through prompts.
    QWidget *createEditorWidget(UserPrompts &prompts);
    // The editor with the variable table above the body view.
    QWidget *createEditor(UserPrompts &prompts);

    void addVariable(const QString &name, const QString &type);
    void addVariableWithAddress(const QString &name, const QString &type, const QString &address);
    bool renameVariable(const QString &oldName, const QString &newName);
    bool isVariableNameUsed(const QString &name) const;
    QStringList variableNames() const;
    void setMonitoredInstance(const QString &text) { m_monitoredInstance = text; }
    QString monitoredInstance() const { return m_monitoredInstance; }
    // The variable the last locate asked the table to show.
    QString selectedVariable() const { return m_selectedVariable; }

    void locate(const PouPosition &position);
    void syncRenamedVariable(const QString &oldName, const QString &newName);
    void registerInterface();
    void updateReferencedVariables();
    // Notes in notes what of the POU's interface and body a save would not write back.
    void noteUnread(PartlyReadFile &notes);

    // The process-wide id counter's last value.
    static quint32 lastId();

protected:
    PlcPou(const QString &name, quint32 pouType);
    // A new pou of type P owned by the project, with an empty body made by createBody.
    template<class P>
    static P *createNew(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies,
                        void (PlcPou::*createBody)(QDomElement, BodyManagerFactory *));
    bool loadBody(const QDomElement &pouElement, BodyManagerFactory *bodies);
    void readDocumentation();
    void writeDocumentation();
    void createBody(int bodyType, QDomElement pousElement, BodyManagerFactory *bodies);
    // The new table checks names against the owner project's.
    void adoptVariableTable();

    quint32 m_pouType = 0;
    QString m_name;
    QString m_documentation;
    LocalVarTableManager *m_variableTableManager = nullptr;
    BodyManager *m_bodyManager = nullptr;
    PouDomHelper *m_domHelper = nullptr;
    Project *m_ownerProject = nullptr;
    VantixEventInterface *m_eventReceiver = nullptr;
    quint32 m_id = 0;
    QString m_monitoredInstance;
    QString m_selectedVariable;
};

class PlcFc : public PlcPou
{
    Q_OBJECT

public:
    explicit PlcFc(const QString &name);
    static PlcFc *createCfc(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies);
    static PlcFc *createLd(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies);

    void createNewCfc(QDomElement pousElement, BodyManagerFactory *bodies) override;
    void createNewLd(QDomElement pousElement, BodyManagerFactory *bodies) override;
    void save() override;
    void createVariableTableManager() override;

    QString returnType() const { return m_returnType; }
    void setReturnType(const QString &type) { m_returnType = type; }
    void readReturnType();

private:
    QString m_returnType;
};

// Monitoring shared by function blocks and programs.
class PouMonitorImpl
{
public:
    explicit PouMonitorImpl(PouMonitorInterface *target) : m_target(target) { }
    void setMonitorEnabled(bool on);
    void refreshMonitor();
    QList<quint32> monitorAddresses();
    CanMonitoredGraphicInterface *monitoredGraphic();
    QStringList instanceNames() const;

private:
    PouMonitorInterface *m_target;
};

class MonitoredPou : public PlcPou, public PouMonitorInterface
{
    Q_OBJECT

public:
    ~MonitoredPou() override;
    QList<quint32> monitorAddresses() override;
    void setMonitorEnabled(bool on) override;
    void refreshMonitor() override;
    CanMonitoredGraphicInterface *monitoredGraphic() override;
    QStringList instanceNames() const override;

protected:
    MonitoredPou(const QString &name, quint32 pouType);

private:
    PouMonitorImpl *m_monitor;
};

class PlcFb : public MonitoredPou
{
    Q_OBJECT

public:
    explicit PlcFb(const QString &name);
    static PlcFb *createCfc(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies);
    static PlcFb *createLd(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies);
    void createVariableTableManager() override;
};

class ProgramPou : public MonitoredPou
{
    Q_OBJECT

public:
    explicit ProgramPou(const QString &name);
    static ProgramPou *createCfc(
        const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies);
    static ProgramPou *createLd(
        const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies);
    void createVariableTableManager() override;
};
