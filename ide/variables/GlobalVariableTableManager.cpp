/*
 * Holds one global variable list and carries it between its XML element, the table rows and CSV
 * files. An element must be set by setDomElement or loadXml before saveXml has anything to write
 * to. Names are checked against both this list and the project's other globals, which come from
 * the name environment when there is one. Where the saved element goes is left to the owner, if
 * one is set.
 */
#include "GlobalVariableTableManager.h"
#include "foundation/FileWrite.h"

#include <QFile>
#include <QSet>

#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "Variable.h"
#include "VariableCsv.h"
#include "VariableNameEnvironment.h"
#include "VariableXml.h"

GlobalListOwner::~GlobalListOwner() = default;

GlobalVariableTableManager::GlobalVariableTableManager(GlobalListOwner *owner, QObject *parent)
    : VariableTableManager(GlobalTableKind, parent), m_owner(owner)
{ }

QList<VarColumn> GlobalVariableTableManager::columns() const
{
    return {NameColumn, TypeColumn, AddressColumn, ArrayColumn, InitValueColumn, AttributeColumn, DescriptionColumn};
}

// The list's own names can occur twice here, once from the table and once from the project, which
// does not matter for a membership test.
QStringList GlobalVariableTableManager::usedGlobalNames() const
{
    QStringList names = variableNames();
    if (const VariableNameEnvironment *env = nameEnvironment())
        names += env->globalVariableNames();
    return names;
}

bool GlobalVariableTableManager::isGlobalNameUsed(const QString &name) const
{
    return usedGlobalNames().contains(name, Qt::CaseInsensitive);
}

bool GlobalVariableTableManager::setName(int row, const QString &text, QString *error)
{
    if (!variableAt(row))
        return false;
    // The project's names include this row's own, which never counts against it.
    QStringList used = otherNames(row);
    if (const VariableNameEnvironment *env = nameEnvironment()) {
        QStringList globals = env->globalVariableNames();
        // Only one occurrence is dropped: with A, A, B in the project and this row named A, the
        // second A still counts as used by another variable.
        globals.removeOne(m_variables.at(row)->name());
        used += globals;
    }
    const QString refusal = nameError(row, text, used);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    // Reached only with an accepted name, so a refusal leaves the row as it was.
    setVariableName(m_variables.at(row), text);
    return commitChange(row);
}

QString GlobalVariableTableManager::uniqueVariableName(const QString &baseName) const
{
    // The project's other globals: gathered once per name asked, the list's own are indexed.
    QSet<QString> project;
    if (const VariableNameEnvironment *env = nameEnvironment()) {
        // Upper case on both sides makes the lookup ignore letter case, as isGlobalNameUsed does.
        for (const QString &n : env->globalVariableNames())
            project.insert(n.toUpper());
    }
    const QString candidate = baseName.isEmpty() ? QStringLiteral("NONAME") : baseName;
    QString stem = candidate;
    stripTrailingDigits(stem);
    // The callback adds what this list's index cannot know: names taken elsewhere in the project
    // and reserved IEC words.
    return nameIndex().freeName(candidate, stem, 1, [&project](const QString &name) {
        return project.contains(name.toUpper()) || isReservedIecName(name);
    });
}

// Binds the list to an element without reading its variables. A missing name becomes GVL_1,
// whereas loadXml keeps the current name in that case.
void GlobalVariableTableManager::setDomElement(const QDomElement &element)
{
    m_element = element;
    m_tableName = element.hasAttribute(QStringLiteral("name")) ? element.attribute(QStringLiteral("name"))
                                                               : QStringLiteral("GVL_1");
}

// The new variable is not yet in the table; the caller receives it and has to add it. Until then
// its name is not taken, so two calls in a row with the same base can return the same name.
Variable *GlobalVariableTableManager::createVariable(const QString &baseName)
{
    auto *v = new GlobalVariable;
    v->setName(uniqueVariableName(baseName));
    v->setType(QStringLiteral("BOOL"));
    v->setAddress(QStringLiteral("AUTO"));
    v->setAttribute(QStringLiteral("---"));
    return v;
}

void GlobalVariableTableManager::loadXml(const QDomElement &element)
{
    // Lives until the function returns, so it spans all the rows appended below.
    const OutsideChange change(this);
    m_element = element;
    if (element.hasAttribute(QStringLiteral("name")))
        m_tableName = element.attribute(QStringLiteral("name"));
    static const QStringList foreignMarks = {QStringLiteral("isIoMapping"), QStringLiteral("isModbusDiagnosis"),
        QStringLiteral("isExtendStatus"), QStringLiteral("isFieldIoMapping")};
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Both tags are read because saveXml writes a shared variable into this list as myVariable
        // and an ordinary one as variable.
        if (e.tagName() != QLatin1String("variable") && e.tagName() != QLatin1String("myVariable"))
            continue;
        bool foreign = false;
        // The mere presence of a mark excludes the element, even if its value is "false".
        for (const QString &mark : foreignMarks)
            foreign = foreign || e.hasAttribute(mark);
        if (foreign)
            continue;
        // The defaults of a new global variable, then what the element says.
        auto *v = new GlobalVariable;
        v->setType(QStringLiteral("BOOL"));
        v->setAttribute(QStringLiteral("---"));
        v->readXml(e);
        appendLoaded(v);
    }
}

void GlobalVariableTableManager::writeListAttributes()
{
    m_element.setAttribute(QStringLiteral("Type"), QStringLiteral("globalVars"));
    m_element.setAttribute(QStringLiteral("name"), m_tableName);
}

void GlobalVariableTableManager::saveXml()
{
    if (m_element.isNull())
        return;
    // The parent must be fetched before the element is taken out, because a removed node no longer
    // has one. It is needed below for the shared sections and for putting the element back.
    QDomNode parent = m_element.parentNode();
    if (!parent.isNull())
        parent.removeChild(m_element);
    m_element.setTagName(QStringLiteral("globalVars"));
    writeListAttributes();
    xmlRemoveChildren(m_element);

    for (const Variable *v : m_variables) {
        // An empty flag means an ordinary variable, written once. A shared one is written twice:
        // in the parent's section for that flag, and here as myVariable so that the list keeps its
        // row.
        const QString sharedFlag = v->attributeXml();
        if (sharedFlag.isEmpty()) {
            writeVariableElement(m_element, *v, QStringLiteral("variable"));
            continue;
        }
        // Without a parent there is nowhere to put a shared section, so the variable is passed
        // over.
        if (parent.isNull())
            continue;
        const QDomElement shared = sharedVarsSection(parent, sharedFlag);
        writeVariableElement(shared, *v, QStringLiteral("variable"));
        writeVariableElement(m_element, *v, QStringLiteral("myVariable"));
    }
    // Chosen from what was really written, on every save, so a list that is emptied and later
    // filled again gets its usual tag back.
    m_element.setTagName(m_element.hasChildNodes() ? QStringLiteral("globalVars") : QStringLiteral("EmptyGlobalVars"));
    // Without an owner the element returns as the last child of its former parent, not to its old
    // position.
    if (m_owner)
        m_owner->attachVarsElement(m_element);
    else if (!parent.isNull())
        parent.appendChild(m_element);
}

void GlobalVariableTableManager::removeFromProject()
{
    if (m_owner)
        m_owner->removeVarTable(this, m_element);
}

void GlobalVariableTableManager::exportCsv(UserPrompts &prompts)
{
    // An empty list ends here, before the user is asked for a file.
    if (m_variables.isEmpty())
        return;
    QString path = prompts.saveFileName(
        nullptr, QStringLiteral("Export Golbar Variables"), QString(), QStringLiteral("Export to csv(*.csv)"));
    if (path.isEmpty())
        return;
    // "list.CSV" stays as it is, while "list.txt" becomes "list.txt.csv".
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    const VariableNameEnvironment *env = nameEnvironment();
    const QString separator = env ? env->csvSeparator() : QStringLiteral(",");
    // The old file stays whole unless the new one is written completely.
    QString error;
    if (!writeFileWhole(path, globalListCsvText(m_variables, separator).toUtf8(), &error))
        prompts.warning(nullptr, QStringLiteral("warning"), QStringLiteral("The file could not be written: %1").arg(error));
}

void GlobalVariableTableManager::importCsv(UserPrompts &prompts)
{
    // Tested before the dialog, since without the link the variables that were read could not be
    // added.
    VariableTableLink *link = tableLink();
    if (!link)
        return;
    const QString path =
        prompts.openFileName(nullptr, QStringLiteral("Import Field"), QString(), QStringLiteral("Import Field(*.csv)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QList<Variable *> imported;
    const QString refusal = readGlobalListCsv(*this, file.readAll(), &imported);
    file.close();
    // A non-empty result is the message for the user, and then no row is appended.
    if (!refusal.isEmpty()) {
        prompts.warning(nullptr, QStringLiteral("warning"), refusal);
        return;
    }
    link->appendImported(imported);
}
