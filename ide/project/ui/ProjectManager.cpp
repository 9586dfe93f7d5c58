/*
 * Keeps the open project's program part, stored as plc.xml in the folder of the project file, and
 * its general properties. Creating or opening replaces the owned Project and remembers the file
 * path and the properties element that the caller passes in. Saving stamps those properties in
 * memory but writes only plc.xml, so the project file itself has to be written by the caller.
 */
#include "ProjectManager.h"

#include "PlcDocumentFile.h"
#include "ProtectedWrite.h"
#include "Project.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace {
// Only the folder counts: /work/demo/a.prj gives /work/demo/plc.xml.
QString plcPathFor(const QString &projectFilePath)
{
    return QFileInfo(projectFilePath).absolutePath() + QStringLiteral("/plc.xml");
}

// QDom elements are handles to shared nodes, so a parent passed by value still changes the
// caller's document.
QDomElement childOrNew(QDomElement parent, const QString &name)
{
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull()) {
        e = parent.ownerDocument().createElement(name);
        parent.appendChild(e);
    }
    return e;
}

// Removes all child nodes, nested elements included, but keeps the attributes. Empty text leaves
// an empty element.
void setText(QDomElement e, const QString &text)
{
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    if (!text.isEmpty())
        e.appendChild(e.ownerDocument().createTextNode(text));
}
} // namespace

ProjectManager::ProjectManager(PouInterfaceStore *store, QObject *parent) : QObject(parent), m_store(store) {}

ProjectManager::~ProjectManager() { delete m_project; }

QString ProjectManager::stampText()
{
    // Same text on every locale: the English day and month names.
    const QString when = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM dd HH:mm:ss yyyy"));
    return QStringLiteral("NorvaltPLC Studio V1.14(%1)").arg(when);
}

QDomElement ProjectManager::generalProperties() { return childOrNew(m_prjProperties, QStringLiteral("generalProperties")); }

bool ProjectManager::createProject(const QString &projectFilePath, QDomElement prjProperties)
{
    m_projectFilePath = projectFilePath;
    m_prjProperties = prjProperties;
    delete m_project;
    m_project = Project::createNew(this, m_store);
    QDomElement general = generalProperties();
    setText(childOrNew(general, QStringLiteral("createInfo")), stampText());
    // Present but empty until the first save stamps it.
    setText(childOrNew(general, QStringLiteral("editInfo")), QString());
    setText(childOrNew(m_prjProperties, QStringLiteral("projectDescribe")), QString());
    return m_project != nullptr;
}

bool ProjectManager::openProject(const QString &projectFilePath, QString &password, QDomElement prjProperties,
                                 QString *error)
{
    m_projectFilePath = projectFilePath;
    m_prjProperties = prjProperties;
    m_password = password;
    QDomDocument document;
    if (!PlcDocumentFile::readProtected(plcPathFor(projectFilePath), password, &document, error))
        return false;
    // The former project is deleted only once the new document could be read.
    delete m_project;
    m_project = Project::load(document, this, m_store);
    return m_project != nullptr;
}

bool ProjectManager::saveProject(const QString &newProjectFilePath, QString *error)
{
    if (!m_project)
        return false;
    m_project->save();
    // A given path serves this call alone; m_projectFilePath keeps its value, so a later save
    // without a path goes beside the earlier file.
    const QString target = newProjectFilePath.isEmpty() ? m_projectFilePath : newProjectFilePath;
    if (!m_prjProperties.isNull()) {
        setText(childOrNew(generalProperties(), QStringLiteral("editInfo")), stampText());
        // Only makes sure that the element exists; a description already there is kept.
        childOrNew(m_prjProperties, QStringLiteral("projectDescribe"));
    }
    const QByteArray bytes = PlcDocumentFile::serialize(m_project->document());
    return writeProtectedFile(plcPathFor(target), bytes, m_savingForBuild ? QString() : m_password, error);
}

QString ProjectManager::description() const
{
    return m_prjProperties.firstChildElement(QStringLiteral("projectDescribe")).text();
}

void ProjectManager::syncRenamedVariable(const QString &oldName, const QString &newName)
{
    if (m_project)
        m_project->syncRenamedVariable(oldName, newName);
}
