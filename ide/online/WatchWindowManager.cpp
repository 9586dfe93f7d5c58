/*
 * Keeps the watch list as a tree of rows, reads and writes it as XML, and fills in the live
 * values. Rows come from watch.xml or from a dropped path, which is resolved through the project's
 * declarations, the block catalogue and the compiled table. While the timer runs, each period asks
 * the monitor for the indices in the tree and copies the texts it holds into the rows; its change
 * signal does the same for single indices. Top-level changes have to be announced to the model
 * before and after they happen.
 */
#include "WatchWindowManager.h"
#include "foundation/FileWrite.h"

#include "project/BlockDescription.h"
#include "foundation/AppSettings.h"
#include "foundation/EncryptedFile.h"
#include "Montior.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "VarCsvToMap.h"
#include "variables/Variable.h"
#include "variables/LocalVarTableManager.h"
#include "WatchWindowModel.h"
#include "WatchWindowWidget.h"
#include "project/plc_pou.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/MessageText.h"
#include "foundation/XmlTextWriter.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Groups nest this deep at most: a recursive block type or a crafted file must not exhaust the stack.
constexpr int maxDepth = 16;

const QStringList elementaryTypes = {QStringLiteral("BOOL"), QStringLiteral("SINT"), QStringLiteral("INT"),
    QStringLiteral("DINT"), QStringLiteral("LINT"), QStringLiteral("USINT"), QStringLiteral("UINT"),
    QStringLiteral("UDINT"), QStringLiteral("ULINT"), QStringLiteral("REAL"), QStringLiteral("LREAL"),
    QStringLiteral("TIME"), QStringLiteral("DATE"), QStringLiteral("TOD"), QStringLiteral("DT"),
    QStringLiteral("STRING"), QStringLiteral("BYTE"), QStringLiteral("WORD"), QStringLiteral("DWORD"),
    QStringLiteral("LWORD")};

bool isElementary(const QString &type) { return elementaryTypes.contains(type.toUpper()); }

// Names match without regard to case; the first comparison spares the conversion when they are
// equal already.
bool sameName(const QString &a, const QString &b) { return a == b || a.toUpper() == b.toUpper(); }

// Visits depth first, an item before its children. The function must therefore neither delete the
// item nor change the list being walked.
template<typename F>
void walk(const QList<WatchItem *> &items, F f)
{
    for (WatchItem *item : items) {
        f(item);
        walk(item->children, f);
    }
}

void writeItem(QDomDocument &doc, QDomElement &parent, const WatchItem *item)
{
    // A group is saved as its name and its children alone, so its varName is lost on a save. A
    // variable row that became a group is known by its name afterwards.
    if (item->itemType == PouItem) {
        QDomElement e = doc.createElement(QStringLiteral("pouItem"));
        e.setAttribute(QStringLiteral("name"), item->name);
        for (const WatchItem *child : item->children)
            writeItem(doc, e, child);
        parent.appendChild(e);
        return;
    }
    QDomElement e = doc.createElement(QStringLiteral("varItem"));
    e.setAttribute(QStringLiteral("name"), item->name);
    auto child = [&](const char *tag, const QString &text) {
        QDomElement c = doc.createElement(QLatin1String(tag));
        c.appendChild(doc.createTextNode(text));
        e.appendChild(c);
    };
    child("varIndex", QString::number(item->varIndex));
    child("varName", item->varName);
    child("varCanWrite", item->canWrite ? QStringLiteral("true") : QStringLiteral("false"));
    parent.appendChild(e);
}

} // namespace

WatchWindowManager::WatchWindowManager(QObject *parent) : QObject(parent)
{
    pollTimer.setTimerType(Qt::CoarseTimer);
    connect(&pollTimer, &QTimer::timeout, this, &WatchWindowManager::poll);
}

WatchWindowManager::~WatchWindowManager()
{
    // The manager owns the top-level rows, and each row deletes its own children, so this frees
    // the whole tree.
    qDeleteAll(topLevelItems);
    topLevelItems.clear();
    // The watch widget is detached before the manager goes, so the model can go with it.
    delete model;
}

void WatchWindowManager::setWidget(WatchWindowWidget *widget) { attachedWidget = widget; }

void WatchWindowManager::setMonitor(Montior *m)
{
    // Without this the previous monitor would go on sending its changes to this list.
    if (monitor)
        disconnect(monitor, nullptr, this, nullptr);
    monitor = m;
    if (m)
        connect(m, &Montior::valuesChanged, this, &WatchWindowManager::showChangedValues);
}

void WatchWindowManager::setRefreshPeriod(std::function<int()> period) { refreshPeriod = std::move(period); }

void WatchWindowManager::startRefresh()
{
    // The indices come first, as a new build may have renumbered the variables and the values are
    // fetched by index. The period is read once here, so a changed setting takes effect at the
    // next start.
    resolveVariableIndices();
    refreshValues();
    pollTimer.start(refreshPeriod ? refreshPeriod() : AppSettings::instance()->getLiveDebugRefreshTime());
}

void WatchWindowManager::stopRefresh()
{
    // The timer stops before the clearing: showChangedValues checks it, so a late answer cannot
    // fill the emptied rows again.
    pollTimer.stop();
    clearValues();
}

WatchWindowManager *WatchWindowManager::create(const QString &projectFilePath, const QString &password,
                                               UserPrompts &prompts, const VarCsvToMap *compiled)
{
    auto *manager = new WatchWindowManager(nullptr);
    // The table has to be set before loading, because every variable row looks up its index as it
    // is created. The manager has no parent, so the caller owns it.
    manager->compiled = compiled;
    manager->model = new WatchWindowModel(manager);
    manager->model->beginResetModelPublic();
    manager->loadXml(projectFilePath, password, prompts);
    manager->model->endResetModelPublic();
    return manager;
}

void WatchWindowManager::loadXml(const QString &projectFilePath, const QString &password, UserPrompts &prompts)
{
    // The list lies beside the project file: for "/work/plant/a.xml" it is
    // "/work/plant/watch.xml".
    const QString path = QFileInfo(projectFilePath).absolutePath() + QStringLiteral("/watch.xml");
    // A project without a watch file is normal: the list stays empty and no note is made.
    if (!QFileInfo::exists(path))
        return;
    watchFilePath = path;
    QString pw = password;
    const QString text = openProtectedProject(path, pw, prompts);
    QDomDocument doc;
    QString reason;
    if (!XmlDocumentReader::parse(text, &doc, &reason)) {
        readNotes.notRead(reason);
    } else {
        // Another root is read for the items it holds, but the file is kept.
        const QDomElement root = doc.documentElement();
        if (root.tagName() != QLatin1String("Watch"))
            readNotes.notRead(root.tagName().isEmpty()
                                  ? QStringLiteral("it holds no element")
                                  : QStringLiteral("its root is \"%1\", not \"Watch\"").arg(quotedForMessage(root.tagName())));
        readChildren(root, nullptr, 0);
        // What a save would not write back, at any depth, was not read.
        readNotes.compareWritten(doc, toXmlDocument());
    }
    readNotes.keep(path, &prompts);
}

void WatchWindowManager::readChildren(const QDomElement &element, WatchItem *group, int depth)
{
    // The top level is read at depth 0, so sixteen levels of items are kept and a group on the
    // sixteenth stays empty. What is dropped shows up in the comparison that loadXml makes
    // afterwards.
    if (depth >= maxDepth)
        return;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull())
            continue;
        WatchItem *item = nullptr;
        if (e.tagName() == QLatin1String("pouItem")) {
            item = createPouItem(e.attribute(QStringLiteral("name")), group);
            readChildren(e, item, depth + 1);
        } else if (e.tagName() == QLatin1String("varItem")) {
            item = readVarItem(e, group);
        } else {
            // Unknown elements are passed over here; the comparison with the written form reports
            // them.
            continue;
        }
        if (group)
            group->children.append(item);
        else
            topLevelItems.append(item);
    }
}

WatchItem *WatchWindowManager::readVarItem(const QDomElement &element, WatchItem *parentItem)
{
    QString varName;
    qint32 stored = -1;
    // A row without a varCanWrite element counts as writable; one with an unreadable flag becomes
    // read-only and is noted.
    bool canWrite = true;
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("varName")) {
            varName = c.text();
        } else if (c.tagName() == QLatin1String("varIndex")) {
            stored = c.text().toInt();
        } else if (c.tagName() == QLatin1String("varCanWrite")) {
            const QString flag = c.text().toLower();
            canWrite = flag == QLatin1String("true");
            if (!canWrite && flag != QLatin1String("false"))
                readNotes.unreadValue(c.tagName(), c.text());
        }
    }
    WatchItem *item = createVarItem(varName, element.attribute(QStringLiteral("name")), canWrite, parentItem);
    // The current build's index wins. The stored one serves only while the build does not know the
    // path, and resolveVariableIndices overwrites it when refreshing starts.
    if (item->varIndex == -1)
        item->varIndex = stored;
    return item;
}

QDomDocument WatchWindowManager::toXmlDocument() const
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Watch"));
    doc.appendChild(root);
    for (const WatchItem *item : topLevelItems)
        writeItem(doc, root, item);
    return doc;
}

QByteArray WatchWindowManager::toXml() const { return xmlDocumentBytes(toXmlDocument()); }

bool WatchWindowManager::saveXml(const QString &targetPath, QString *error) const
{
    return writeFileWhole(targetPath, toXml(), error);
}

WatchItem *WatchWindowManager::createPouItem(const QString &name, WatchItem *parentItem)
{
    auto *item = new WatchItem(this);
    item->itemType = PouItem;
    item->name = name;
    item->parent = parentItem;
    return item;
}

WatchItem *WatchWindowManager::createVarItem(const QString &varName, const QString &name, bool canWrite,
                                             WatchItem *parentItem)
{
    auto *item = new WatchItem(this);
    item->itemType = VarItem;
    item->varName = varName;
    item->name = name;
    item->canWrite = canWrite;
    item->parent = parentItem;
    // The result is -1 when there is no compiled table or it lacks the path; callers take that as
    // a hint that the variable may be an array or a structure.
    item->varIndex = lookupVarIndex(varName);
    return item;
}

qint32 WatchWindowManager::lookupVarIndex(const QString &path) const
{
    // The table's lookup expects an upper-case path, whereas rows keep the spelling they were
    // given.
    return compiled ? compiled->indexOf(path.toUpper()) : -1;
}

void WatchWindowManager::resolveVariableIndices()
{
    // A variable that has left the build gets -1 here, so an index from an earlier build is not
    // polled any more.
    walk(topLevelItems, [this](WatchItem *item) {
        if (item->itemType == VarItem)
            item->varIndex = lookupVarIndex(item->varName);
    });
    // An array or structure dropped before its build gets its elements from the build.
    QList<WatchItem *> empty;
    // The rows are collected before any is changed, so that the model is reset only if there is
    // something to fill. For example, "MAIN.A" has index -1 while the build lists "MAIN.A[1]".
    // Only top-level rows are looked at.
    for (WatchItem *item : qAsConst(topLevelItems)) {
        const bool without = item->itemType == PouItem ? item->children.isEmpty() : item->varIndex < 0;
        if (without && !elementsOf(item->itemType == PouItem ? item->name : item->varName).isEmpty())
            empty.append(item);
    }
    if (empty.isEmpty())
        return;
    if (model)
        model->beginResetModelPublic();
    // A top-level group carries its full path as its name, which is why the name can serve as the
    // path here.
    for (WatchItem *item : qAsConst(empty)) {
        if (item->itemType == VarItem)
            becomeElementGroup(item);
        else
            addElementRows(item, item->name);
    }
    if (model)
        model->endResetModelPublic();
}

QString WatchWindowManager::memberType(const QString &typeName, const QString &memberName) const
{
    PlcPou *pou = openProject ? openProject->findPou(typeName) : nullptr;
    // Members are looked up in function blocks and in POUs whose pouType is 5; other POUs, and
    // types the project does not define, give an empty type.
    if (!pou || (!qobject_cast<PlcFb *>(pou) && pou->pouType() != 5) || !pou->variableTableManager())
        return QString();
    for (const Variable *v : pou->variableTableManager()->variablesRef()) {
        if (sameName(v->name(), memberName))
            return v->type();
    }
    return QString();
}

// Follows the path member by member, the first part being a POU name. For "MAIN.T1.Q" it finds
// T1's type in MAIN, then Q's type in that block. The result is empty for a single name, for an
// unknown member, and when an elementary type comes before the last part, as nothing can follow
// it.
QString WatchWindowManager::resolveVariableType(const QString &path) const
{
    const QStringList parts = path.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return QString();
    QString type = parts.first();
    for (int i = 1; i < parts.size(); ++i) {
        type = memberType(type, parts.at(i));
        if (type.isEmpty() || isElementary(type))
            return i == parts.size() - 1 ? type : QString();
    }
    return type;
}

void WatchWindowManager::addVariable(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('.'));
    if (parts.size() == 1) {
        // A global is listed once, compared in its exact spelling; a dotted path may be added
        // again.
        for (const WatchItem *item : topLevelItems) {
            if (item->name == path)
                return;
        }
        WatchItem *item = createVarItem(path, path, true, nullptr);
        // With a new name or a dotted path, exactly one top-level row is appended, and
        // insertVariable relies on this when it announces a single row.
        topLevelItems.append(item);
        // A global array or structure shows its elements.
        if (item->varIndex < 0)
            becomeElementGroup(item);
        return;
    }
    const QString type = resolveVariableType(path);
    // An instance's external reference (a global a ladder body names) is a value of its own.
    const bool external = type.isEmpty() && compiled && compiled->varsByName.value(path.toUpper()).kind == 4;
    if (isElementary(type) || external) {
        WatchItem *item = createVarItem(path, path, true, nullptr);
        topLevelItems.append(item);
        // An array's declared type is its elements'.
        if (item->varIndex < 0)
            becomeElementGroup(item);
        return;
    }
    WatchItem *group = createPouItem(path, nullptr);
    topLevelItems.append(group);
    // The group's own level counts as 1 towards maxDepth.
    fillGroup(group, type, path, 1);
    // An array (of blocks too) is listed by its elements: the build names no member of the array itself.
    bool known = false;
    // One member with an index is enough to prove that the declared members are real. If none has
    // one and the build lists elements under this path, the rows just made are thrown away and
    // replaced by those elements.
    walk(group->children, [&known](const WatchItem *item) { known = known || item->varIndex >= 0; });
    if (!known && !elementsOf(path).isEmpty()) {
        qDeleteAll(group->children);
        group->children.clear();
        addElementRows(group, path);
    }
}

// The map is keyed by debug index, so the rows come out in build order although the hash is walked
// in no fixed order.
QMap<qint32, QString> WatchWindowManager::elementsOf(const QString &path) const
{
    // The build lists an array's elements and a structure's members by their paths
    // ("MAIN.A[1]", "MAIN.S.X"), in the order of their debug indices.
    QMap<qint32, QString> elements;
    if (!compiled)
        return elements;
    const QString upper = path.toUpper();
    for (auto it = compiled->varsByName.constBegin(); it != compiled->varsByName.constEnd(); ++it) {
        const QString &name = it.key();
        // The character after the prefix has to be "[" or ".", so "MAIN.A" takes "MAIN.A[1]" but
        // not "MAIN.AB". The length is tested first because at() needs a valid position.
        if (name.size() > upper.size() && name.startsWith(upper)
            && (name.at(upper.size()) == QLatin1Char('[') || name.at(upper.size()) == QLatin1Char('.')))
            elements.insert(it.value().index, name);
    }
    return elements;
}

bool WatchWindowManager::addElementRows(WatchItem *group, const QString &path)
{
    const QString upper = path.toUpper();
    const QMap<qint32, QString> elements = elementsOf(path);
    for (const QString &name : elements) {
        // The group's path is cut from the label: under "MAIN.A" the row reads "[1]", under
        // "MAIN.S" it reads "X". Deeper members stay in one flat list, so "MAIN.S.T.X" reads
        // "T.X". The row's varName keeps the full path for the lookup.
        QString shown = name.mid(upper.size());
        if (shown.startsWith(QLatin1Char('.')))
            shown.remove(0, 1);
        group->children.append(createVarItem(name, shown, true, group));
    }
    return !elements.isEmpty();
}

// Turns a variable row into a group if the build lists elements under its path; otherwise the row
// stays a variable without an index.
void WatchWindowManager::becomeElementGroup(WatchItem *item)
{
    item->itemType = PouItem;
    if (!addElementRows(item, item->varName))
        item->itemType = VarItem;
}

void WatchWindowManager::insertVariable(const QString &path)
{
    // A second drop of the same global (a value, an array's group) adds nothing and must announce nothing.
    if (!path.contains(QLatin1Char('.'))) {
        for (const WatchItem *item : topLevelItems) {
            if (item->name == path)
                return;
        }
    }
    // The row number is taken before the adding, since the model has to hear of the insertion
    // first. The group's children are put in between the two calls too, so views see the group
    // complete.
    const int row = topLevelItems.size();
    if (model)
        model->beginInsertTopLevelRows(row, row);
    addVariable(path);
    if (model)
        model->endInsertTopLevelRows();
    // The new row is the last one, and it can be expanded only after the model has finished the
    // insertion.
    if (model && attachedWidget)
        attachedWidget->expand(model->index(topLevelItems.size() - 1, 0));
    // What the monitor already holds for the new rows shows at once.
    if (pollTimer.isActive())
        showHeldValues();
}

PouInterfaceStore *WatchWindowManager::blockStore() const
{
    // The open project's catalogue: the one its editors and build read the blocks from.
    return openProject && openProject->interfaceStore() ? openProject->interfaceStore() : processInterfaceStore();
}

// Adds a row for each member of a block type. A POU of the project goes before a catalogue block
// of the same name; a type that neither knows as a function block leaves the group empty.
void WatchWindowManager::fillGroup(WatchItem *group, const QString &typeName, const QString &path, int depth)
{
    PlcPou *pou = openProject ? openProject->findPou(typeName) : nullptr;
    if (!pou) {
        PouInterfaceStore *store = blockStore();
        if (!store)
            return;
        const BlockDescription description = store->blockDescription(typeName);
        if (!description.isFunctionBlock)
            return;
        for (const Variable &pin : description.pins()) {
            // Only inputs and outputs of a catalogue block may be written; its other pins are
            // shown read-only.
            const bool canWrite = description.inputs.contains(pin.name()) || description.outputs.contains(pin.name());
            group->children.append(createVarItem(path + QLatin1Char('.') + pin.name(), pin.name(), canWrite, group));
        }
        return;
    }
    if (!qobject_cast<PlcFb *>(pou) || !pou->variableTableManager())
        return;
    for (const Variable *v : pou->variableTableManager()->variablesRef()) {
        const QString memberPath = path + QLatin1Char('.') + v->name();
        if (isElementary(v->type())) {
            // Members declared in the class VAR are read-only; those of other classes can be
            // written.
            WatchItem *item = createVarItem(memberPath, v->name(), v->varClass() != QLatin1String("VAR"), group);
            group->children.append(item);
            // An array's declared type is that of its elements, so it passes as elementary but has
            // no index of its own.
            if (item->varIndex < 0)
                becomeElementGroup(item);
        } else
            addMembers(v->type(), memberPath, group, depth);
    }
}

void WatchWindowManager::addMembers(const QString &typeName, const QString &path, WatchItem *parentItem, int depth)
{
    const QStringList parts = path.split(QLatin1Char('.'));
    // fillGroup and addMembers call each other, one level deeper each round. This check ends the
    // round for a block type that contains itself.
    if (parts.size() < 2 || depth >= maxDepth)
        return;
    PlcPou *pou = openProject ? openProject->findPou(typeName) : nullptr;
    PouInterfaceStore *store = pou ? nullptr : blockStore();
    // The catalogue is asked only when the project has no POU of that name. A type that is no
    // function block on either side can still be an array or a structure.
    if ((pou && !qobject_cast<PlcFb *>(pou)) || (!pou && (!store || !store->blockDescription(typeName).isFunctionBlock))) {
        // An array or a structure: its elements as the build lists them.
        if (elementsOf(path).isEmpty())
            return;
        // A nested group is named by the last part of its path only, while its rows are looked up
        // by the full path.
        WatchItem *group = createPouItem(parts.last(), parentItem);
        if (parentItem)
            parentItem->children.append(group);
        else
            topLevelItems.append(group);
        addElementRows(group, path);
        return;
    }
    WatchItem *group = createPouItem(parts.last(), parentItem);
    if (parentItem)
        parentItem->children.append(group);
    else
        topLevelItems.append(group);
    fillGroup(group, typeName, path, depth + 1);
}

// Places a variable under nested groups, one for each part of the path: "MAIN.T1.Q" becomes row Q
// in group T1 in group MAIN. Groups already there are reused whatever their case. It does not
// notify the model itself.
void WatchWindowManager::addVariableToPouTree(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('.'));
    if (parts.size() == 1) {
        addVariable(path);
        return;
    }
    WatchItem *group = nullptr;
    QList<WatchItem *> *level = &topLevelItems;
    for (int i = 0; i < parts.size() - 1; ++i) {
        WatchItem *found = nullptr;
        for (WatchItem *item : *level) {
            if (item->itemType == PouItem && sameName(item->name, parts.at(i))) {
                found = item;
                break;
            }
        }
        if (!found) {
            found = createPouItem(parts.at(i), group);
            level->append(found);
        }
        group = found;
        level = &group->children;
    }
    // Rows of the same name are removed first, so adding a path again replaces its row. Counting
    // down keeps the positions still to be visited valid while rows are taken out.
    for (int i = group->children.size() - 1; i >= 0; --i) {
        if (sameName(group->children.at(i)->name, parts.last()))
            delete group->children.takeAt(i);
    }
    const QString type = resolveVariableType(path);
    if (type.isEmpty())
        return;
    if (isElementary(type))
        group->children.append(createVarItem(path, parts.last(), true, group));
    else
        addMembers(type, path, group);
}

// A variable shown in two rows appears twice in the list; rows without an index are left out.
QList<int> WatchWindowManager::varIndexList() const
{
    QList<int> indices;
    walk(topLevelItems, [&indices](WatchItem *item) {
        if (item->itemType == VarItem && item->varIndex >= 0)
            indices.append(item->varIndex);
    });
    return indices;
}

void WatchWindowManager::requestValues()
{
    if (monitor)
        monitor->requestVariableValues(varIndexList());
}

QString WatchWindowManager::valueText(qint32 index) const { return monitor ? monitor->valueOf(index).text : QString(); }

void WatchWindowManager::showChangedValues(const QList<int> &indices)
{
    // The monitor serves the editors too: its answers show here only while the list is refreshed.
    if (!pollTimer.isActive())
        return;
    // A set keeps the test for each row cheap, however many indices the monitor reports.
    const QSet<int> changed(indices.cbegin(), indices.cend());
    showValues([&changed](qint32 index) { return changed.contains(index); });
}

void WatchWindowManager::showHeldValues()
{
    showValues([](qint32) { return true; });
}

// The model is told only of rows whose text differs, so a period without changes causes no
// repainting. The filter is given the row's index, which can be -1.
void WatchWindowManager::showValues(const std::function<bool(qint32)> &wanted)
{
    walk(topLevelItems, [&](WatchItem *item) {
        if (item->itemType != VarItem || !wanted(item->varIndex))
            return;
        const QString text = valueText(item->varIndex);
        if (text == item->valueText)
            return;
        item->valueText = text;
        if (model)
            model->valueChanged(item);
    });
}

void WatchWindowManager::poll()
{
    requestValues();
    // The monitor tells only of values that changed, and it serves the editors too:
    // a value it already held when a row came shows with the next period.
    showHeldValues();
}

void WatchWindowManager::refreshValues()
{
    walk(topLevelItems, [this](WatchItem *item) {
        if (item->itemType == VarItem)
            item->valueText = valueText(item->varIndex);
    });
    // One notification covers the whole list. It passes on the row being edited, or -1 when there
    // is none, so that the model can treat that row apart.
    if (model)
        model->valuesRefreshed(model->editingRow < 0 ? -1 : model->editingRow);
}

void WatchWindowManager::clearValues()
{
    walk(topLevelItems, [](WatchItem *item) { item->valueText.clear(); });
    if (model)
        model->allValuesChanged();
}

void WatchWindowManager::writeValue(qint32 index, const QString &valueText, const QString &name)
{
    // The preset text stands when no monitor is set. With a monitor, 0 means the write was
    // accepted; any other result leads to the signal, with refusal handed over for the reason.
    QString refusal = tr("live debugging is off");
    if (index < 0)
        refusal = tr("the last build has no such variable");
    else if (monitor && monitor->writeVariableValue(index, valueText, &refusal) == 0)
        return;
    emit writeRefused(name, refusal);
}

// The row has to be the item's own position: the model is told the row, while the list removes by
// pointer. Nested items are ignored. The item and its children are deleted, so the caller must not
// use the pointer afterwards.
void WatchWindowManager::removeItem(WatchItem *item, int row)
{
    if (!topLevelItems.contains(item))
        return;
    if (model)
        model->beginRemoveTopLevelRows(row, row);
    topLevelItems.removeAll(item);
    delete item;
    if (model)
        model->endRemoveTopLevelRows();
}

void WatchWindowManager::moveUp(WatchItem *item, int row)
{
    const int at = topLevelItems.indexOf(item);
    // The first row cannot go up, and a nested item gives -1 and is ignored. What moves is the
    // given row, so it has to match the item.
    if (at <= 0 || row <= 0 || row >= topLevelItems.size())
        return;
    if (model)
        model->beginMoveTopLevelRowUp(row);
    topLevelItems.move(row, row - 1);
    if (model)
        model->endMoveTopLevelRows();
}

void WatchWindowManager::moveDown(WatchItem *item, int row)
{
    const int at = topLevelItems.indexOf(item);
    // The last row cannot go down: of three rows, 0 and 1 can move and 2 is refused.
    if (at < 0 || at >= topLevelItems.size() - 1 || row < 0 || row >= topLevelItems.size() - 1)
        return;
    if (model)
        model->beginMoveTopLevelRowDown(row);
    topLevelItems.move(row, row + 1);
    if (model)
        model->endMoveTopLevelRows();
}

void WatchWindowManager::topLevelRowOf(WatchItem *item, int &row) const
{
    // Gives the top-level row of the group that holds the item directly. For a top-level item or
    // one nested deeper, row is left as it was, so the caller has to set it beforehand.
    for (int i = 0; i < topLevelItems.size(); ++i) {
        if (topLevelItems.at(i)->children.contains(item))
            row = i;
    }
}
