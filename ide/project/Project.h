// The program part of the open project: the PLCopen document "plc.xml" with its
// POUs, variable lists and tasks.
#pragma once

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

#include "GlobalExternals.h"
#include "foundation/XmlTextWriter.h"
#include "variables/DataTypeAov.h"

class BodyManagerFactory;
class Variable;
class CompiledInstanceTable;
class PartlyReadFile;
class PlcPou;
class ProjectManager;
class ProjectNameEnvironment;
class PouInterfaceStore;
class TaskConfigManager;
class GlobalRootManager;
class IoMappingRootManager;
class ModbusDiagnosisRootManager;
class FieldRootManager;
class ExtendStatusRootManager;
class TargetVarsRootManager;
class VariableNameEnvironment;

// The model: the POUs, variable lists and tasks of plc.xml, without widgets.
class Project : public QObject, public PouTypeSource
{
    Q_OBJECT

public:
    ~Project() override;

    // bodies: what makes the bodies of its POUs, kept by the owner; plain bodies without one.
    static Project *createNew(
        ProjectManager *owner = nullptr, PouInterfaceStore *store = nullptr, BodyManagerFactory *bodies = nullptr);
    static Project *load(const QDomDocument &document, ProjectManager *owner = nullptr,
                         PouInterfaceStore *store = nullptr, BodyManagerFactory *bodies = nullptr);

    ProjectManager *projectManager() const { return m_projectManager; }
    PouInterfaceStore *interfaceStore() const { return m_store; }
    // The names every variable list of this project checks against; the project hands it to its lists.
    const VariableNameEnvironment *nameEnvironment() const;
    // The instances of the last build the monitor offers; none before the owner hands them.
    const CompiledInstanceTable *compiledInstances() const { return m_compiledInstances; }
    void setCompiledInstances(const CompiledInstanceTable *table) { m_compiledInstances = table; }
    QDomDocument document() const { return m_document; }
    bool isLoaded() const { return m_loaded; }
    // Notes what of the loaded document is not read: the variables (the POUs' and the global
    // lists'), the POUs' interfaces and bodies as a save writes them, and the tasks.
    void noteUnreadParts(PartlyReadFile &notes) const;

    QList<PlcPou *> pouList() const { return m_pous; }
    TaskConfigManager *taskConfigManager() const { return m_taskConfigManager; }
    GlobalRootManager *globalRootManager() const { return m_globalRootManager; }
    IoMappingRootManager *ioMappingRootManager() const { return m_ioMappingRootManager; }
    ModbusDiagnosisRootManager *modbusDiagnosisRootManager() const { return m_modbusDiagnosisRootManager; }
    FieldRootManager *fieldRootManager() const { return m_fieldRootManager; }
    ExtendStatusRootManager *extendStatusRootManager() const { return m_extendStatusRootManager; }
    TargetVarsRootManager *targetVarsRootManager() const { return m_targetVarsRootManager; }

    QDomElement pousElement() const;
    QDomElement resourceElement() const;
    QDomElement foldersElement();
    QStringList taskNames() const;
    // The identifiers the POUs' bodies name, lower case, as last saved into the document.
    QSet<QString> namesInBodies() const;
    PlcPou *findPou(const QString &name) const;
    // The declared type text of a variable path as the build names it ("MAIN.FB1.S",
    // a global "G"), any case: a global, then a POU's variables and its blocks'
    // members; empty when the project declares none.
    QString declaredType(const QString &path) const;

    QDomElement addGlobalVarsElement(const QString &listName);
    void insertVarsElement(const QDomElement &element);
    void clearGlobalVarsElements();

    PlcPou *addCfcProgram(const QString &name);
    PlcPou *addLdProgram(const QString &name);
    PlcPou *addCfcFunction(const QString &name);
    PlcPou *addLdFunction(const QString &name);
    PlcPou *addCfcFunctionBlock(const QString &name);
    PlcPou *addLdFunctionBlock(const QString &name);
    PlcPou *addPouFromXml(const QDomElement &pouElement);
    // The new-POU commands: type code 3, 4 or 5, body language 1 CFC or 2 LD; none with the
    // error text when the name is refused, none for another language.
    PlcPou *addNewPou(quint32 pouType, int language, const QString &name, QString *error);
    void deletePou(PlcPou *pou);
    void refreshPouInterface(quint32 pouId);
    void syncRenamedVariable(const QString &oldName, const QString &newName);
    void save();
    // The bodies that save left as they were, for the writer of the document.
    XmlKeptElements *keptBodies() { return &m_keptBodies; }

    bool checkNewPouName(const QString &name, QString *error) const;
    // Why a POU read from a file cannot be taken under that name (a clause); empty when it can.
    static QString pouNameRefusal(const QString &name);
    // Why each POU of the document was not taken for its name; its element stays as read.
    QStringList refusedPous() const;
    bool checkPouRename(const QString &newName, const QString &oldName, QString *error) const;
    QString uniquePouName(const QString &name) const;

    // Writes the POUs of the linked user libraries into "pous" at every save.
    void setUserLibraryWriter(std::function<void(QDomElement)> writer) { m_userLibraryWriter = std::move(writer); }

    // Every variable of the global and system branches.
    QStringList globalVariableNames() const;
    // The located address of the first global of that name (IEC names ignore case); empty when none.
    QString globalVariableAddress(const QString &name) const;
    // The BOOL variables of the IO mapping and the user lists, sorted; a name in both comes twice.
    QStringList boolGlobalVariables() const;
    QList<PouTypeInfo> pouTypeInfos() const override;

private:
    Project(ProjectManager *owner, PouInterfaceStore *store, BodyManagerFactory *bodies);
    void createDocument();
    void loadDocument(const QDomDocument &document);
    void createBranchManagers();
    void readPous();
    QList<Variable *> globalVariables() const;
    QList<QDomElement> collectUserLists();
    PlcPou *appendPou(PlcPou *pou);

    ProjectManager *m_projectManager;
    QList<PlcPou *> m_pous;
    GlobalRootManager *m_globalRootManager = nullptr;
    IoMappingRootManager *m_ioMappingRootManager = nullptr;
    TaskConfigManager *m_taskConfigManager = nullptr;
    QDomDocument m_document;
    bool m_loaded = false;
    ModbusDiagnosisRootManager *m_modbusDiagnosisRootManager = nullptr;
    ExtendStatusRootManager *m_extendStatusRootManager = nullptr;
    FieldRootManager *m_fieldRootManager = nullptr;
    TargetVarsRootManager *m_targetVarsRootManager = nullptr;
    PouInterfaceStore *m_store;
    std::unique_ptr<ProjectNameEnvironment> m_names;
    BodyManagerFactory *m_bodies;
    const CompiledInstanceTable *m_compiledInstances = nullptr;
    std::function<void(QDomElement)> m_userLibraryWriter;
    // The bodies a save keeps as they stand, named for the document's writer and the externals.
    void stampKeptBodies();
    XmlKeptElements m_keptBodies;
    StampedBodyNames m_keptBodyNames;
};

// The process-wide block catalogue the process control keeps.
PouInterfaceStore *processInterfaceStore();
