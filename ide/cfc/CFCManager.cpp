#include "CFCManager.h"
#include "foundation/PartlyReadFile.h"

#include <QGraphicsView>
#include <QSet>

#include "CFCgraphicsScene.h"
#include "CFCgraphicsView.h"
#include "CfcBlockElement.h"
#include "CfcBranchConnectPoint.h"
#include "CfcLineElement.h"
#include "CfcVarElement.h"
#include "MonitorImpl.h"
#include "LogoFbElement.h"
#include "core/RefershVariableDialog.h"
#include "foundation/SharedTables.h"
#include "CfcUndoCommands.h"
#include "foundation/Utils.h"
#include "foundation/XmlTextWriter.h"
#include "project/plc_pou.h"
#include "foundation/UserPrompts.h"

CFCManager::CFCManager(const QDomElement &bodyElement, PlcPou *pou, const PouInterfaceStore *store)
    : BodyManager(bodyElement, pou), m_store(store)
{ }

CFCManager::~CFCManager()
{
    // The scene deletes the items and lines it holds.
    delete m_scene;
}

CFCManager *CFCManager::createNew(const QDomElement &bodyElement, PlcPou *pou, const PouInterfaceStore *store)
{
    auto *manager = new CFCManager(bodyElement, pou, store);
    manager->scene();
    return manager;
}

CFCManager *CFCManager::createFromXml(const QDomElement &bodyElement, PlcPou *pou, const PouInterfaceStore *store)
{
    auto *manager = new CFCManager(bodyElement, pou, store);
    manager->loadBody(bodyElement);
    manager->scene();
    return manager;
}

CFCgraphicsScene *CFCManager::scene()
{
    if (m_scene)
        return m_scene;
    m_scene = new CFCgraphicsScene(this);
    for (CfcElementWithLocalId *item : qAsConst(m_itemMap))
        m_scene->addItem(item);
    for (CfcLineElement *line : qAsConst(m_loadedLines))
        m_scene->addItem(line);
    m_loadedLines.clear();
    if (!m_itemMap.isEmpty())
        m_scene->growSceneRect();
    return m_scene;
}

UserPrompts &CFCManager::prompts() const
{
    return handedPrompts(m_prompts, "The CFC editor");
}

namespace {
// A body made without live values shows none.
class NoLiveValues : public LiveValueSource
{
public:
    int debugIndex(const QString &) const override { return -1; }
    MonitorValue value(int) const override
    {
        MonitorValue none;
        none.missing = true;
        return none;
    }
    int writeValue(int, const QString &, QString *) override { return -1; }
};
} // namespace

LiveValueSource &CFCManager::monitorValues() const
{
    static NoLiveValues none;
    return m_monitorValues ? *m_monitorValues : none;
}

CanMonitoredGraphicInterface *CFCManager::monitoredGraphic() { return scene(); }

QGraphicsView *CFCManager::createView()
{
    m_views.removeAll(nullptr);
    auto *view = new CFCgraphicsView(this);
    m_views.append(view);
    return view;
}

CfcViewCommands *CFCManager::cfcCommands(const QWidget *view)
{
    for (const QPointer<CFCgraphicsView> &v : qAsConst(m_views)) {
        if (v && v.data() == view)
            return v.data();
    }
    return nullptr;
}

UndoInterface *CFCManager::undoInterface() { return m_scene; }

void CFCManager::handleVantixEvent(VantixEvent *event)
{
    if (m_pou)
        m_pou->handleVantixEvent(event);
}

BodyReferencedVariables CFCManager::referencedVariables() const
{
    BodyReferencedVariables map;
    for (CfcElementWithLocalId *item : m_itemMap) {
        if (auto *logo = dynamic_cast<LogoFbElement *>(item)) {
            if (!logo->initValues().isEmpty())
                map.insert(logo->instanceName(), logo->initValues());
        }
    }
    return map;
}

bool CFCManager::isInstanceNameUsed(const QString &name) const
{
    for (CfcElementWithLocalId *item : m_itemMap) {
        if (item->elementType() == CfcGraphicsObject::BlockType
            && static_cast<CfcBlockElement *>(item)->instanceName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void CFCManager::saveBody()
{
    // Building the elements again costs what building them did the first time: a body
    // whose items would write what its element holds from the last save keeps it.
    XmlRecord record;
    record.bytes.reserve(m_saved.bytes.size());
    // The element is the body's own; its last child is still the one written tells it was not replaced.
    // The record holds the items' places, pins, lines and orders: the same record is the same
    // diagram with the order the last save worked out for it. A body not saved since it was
    // read has nothing to compare with.
    if (!m_savedInto.isNull() && m_savedInto == m_bodyElement && m_bodyElement.lastChild() == m_savedLast) {
        const XmlOut recorded = XmlOut::recordInto(&record);
        for (CfcElementWithLocalId *item : qAsConst(m_itemMap))
            item->saveToXml(recorded);
        if (record.bytes == m_saved.bytes)
            return;
        record = XmlRecord();
    }
    computeExecutionOrder();
    xmlRemoveChildrenFreedLater(m_bodyElement, scene());
    const XmlOut body = XmlOut::intoRecorded(m_bodyElement, &record);
    for (CfcElementWithLocalId *item : qAsConst(m_itemMap))
        item->saveToXml(body);
    keepSaved(std::move(record));
}

QDomDocument CFCManager::bodyAsSaved() const
{
    // A save leaves what is not an element (a comment) where it stood.
    const QDomDocument body = xmlEmptiedCopy(m_bodyElement);
    const XmlOut out = XmlOut::into(body.documentElement());
    for (CfcElementWithLocalId *item : qAsConst(m_itemMap))
        item->saveToXml(out);
    return body;
}

void CFCManager::keepIfAsWritten()
{
    // A body read from a file this program wrote already holds what its items would write:
    // the first build after an open does not build every body again.
    if (!m_savedInto.isNull())
        return;
    computeExecutionOrder();
    XmlRecord record;
    const XmlOut recorded = XmlOut::recordInto(&record);
    for (CfcElementWithLocalId *item : qAsConst(m_itemMap))
        item->saveToXml(recorded);
    if (xmlRecordMatches(record, m_bodyElement))
        keepSaved(std::move(record));
}

void CFCManager::noteUnread(PartlyReadFile &notes) const
{
    // Kept as read: the element is just what a save writes.
    if (!m_savedInto.isNull() && m_savedInto == m_bodyElement)
        return;
    // Sizes, pin places and the execution order the editor works out itself; the items
    // are written in another order than read.
    static const PartlyReadFile::WrittenParts derived {
        {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("executionOrderId")},
        {QStringLiteral("relPosition")}, QStringLiteral("localId")};
    notes.compareWritten(m_bodyElement, bodyAsSaved().documentElement(), derived);
}

void CFCManager::keepSaved(XmlRecord record)
{
    m_saved = std::move(record);
    m_savedInto = m_bodyElement;
    m_savedLast = m_bodyElement.lastChild();
    m_savedStamp = XmlKeptElements::newStamp();
}

void CFCManager::loadBody(const QDomElement &bodyElement)
{
    m_bodyElement = bodyElement;
    // What was read is not what a save writes (other tools', older files): the first save writes.
    m_savedInto = QDomElement();
    m_savedStamp = 0;
    QList<PendingConnection> pending;
    QList<CfcElementWithLocalId *> items;
    int greatest = 0;
    for (QDomNode n = bodyElement.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            continue;
        CfcElementWithLocalId *item = createCfcElementFromXml(n.toElement(), pending, m_store);
        if (!item)
            continue;
        items.append(item);
        greatest = qMax(greatest, item->localId());
    }
    // A doubled or missing id gets a fresh one instead of hiding the earlier item.
    m_nextLocalId = greatest + 1;
    for (CfcElementWithLocalId *item : qAsConst(items)) {
        if (item->localId() < 1 || m_itemMap.contains(item->localId()))
            item->setLocalId(m_nextLocalId++);
        m_itemMap.insert(item->localId(), item);
    }
    for (const PendingConnection &record : qAsConst(pending)) {
        if (CfcLineElement *line = createLineFromConnection(record)) {
            line->setLineId(m_nextLineNumber);
            m_lineMap.insert(m_nextLineNumber++, line);
            m_loadedLines.append(line);
        }
    }
    pairConnectors(items);
}

void CFCManager::pairConnectors(const QList<CfcElementWithLocalId *> &items)
{
    // Key: the stored index, else the stored name.
    QMap<int, QList<CfcConnectorPairEnd *>> byIndex[2];
    QMap<QString, QList<CfcConnectorPairEnd *>> byName[2];
    QList<CfcConnectorPairEnd *> all;
    for (CfcElementWithLocalId *item : items) {
        const int t = item->elementType();
        if (t != CfcGraphicsObject::ConnectorType && t != CfcGraphicsObject::ContinuationType)
            continue;
        auto *end = static_cast<CfcConnectorPairEnd *>(item);
        const int side = t == CfcGraphicsObject::ConnectorType ? 0 : 1;
        all.append(end);
        if (end->myIndex() >= 1)
            byIndex[side][end->myIndex()].append(end);
        else
            byName[side][end->storedName()].append(end);
    }
    QList<QPair<CfcConnectorPairEnd *, CfcConnectorPairEnd *>> pairs;
    for (auto it = byIndex[0].constBegin(); it != byIndex[0].constEnd(); ++it) {
        const auto &others = byIndex[1].value(it.key());
        if (it->size() == 1 && others.size() == 1)
            pairs.append(qMakePair(it->first(), others.first()));
    }
    for (auto it = byName[0].constBegin(); it != byName[0].constEnd(); ++it) {
        const auto &others = byName[1].value(it.key());
        if (it->size() == 1 && others.size() == 1)
            pairs.append(qMakePair(it->first(), others.first()));
    }
    int k = 1;
    QSet<CfcConnectorPairEnd *> paired;
    for (const auto &pair : qAsConst(pairs)) {
        auto *connector = static_cast<CfcBreakOutBlock *>(pair.first);
        auto *continuation = static_cast<CfcBreakInBlock *>(pair.second);
        connector->setMyIndex(k);
        continuation->setMyIndex(k);
        connector->setPartner(continuation);
        continuation->setPartner(connector);
        paired << connector << continuation;
        ++k;
    }
    // Unpaired and doubled ends each get an index of their own, so that no two
    // unrelated ends are saved under one name.
    for (CfcConnectorPairEnd *end : qAsConst(all)) {
        if (!paired.contains(end))
            end->setMyIndex(k++);
    }
    m_nextPairIndex = k;
}

CfcLineElement *CFCManager::createLineFromConnection(const PendingConnection &record)
{
    return createLineFromConnection(record, m_itemMap);
}

CfcLineElement *CFCManager::createLineFromConnection(const PendingConnection &record,
                                                     const QMap<int, CfcElementWithLocalId *> &items)
{
    auto *source = dynamic_cast<CfcElementWithPins *>(items.value(record.sourceLocalId));
    CfcElementWithLocalId *targetItem = record.target ? record.target : items.value(record.targetLocalId);
    auto *target = dynamic_cast<CfcElementWithPins *>(targetItem);
    if (!source || !target)
        return nullptr;
    PinTypeAndInex startPin;
    switch (source->elementType()) {
    case CfcGraphicsObject::BlockType:
        startPin = static_cast<CfcBlockElement *>(source)->outputPinByName(record.sourcePin);
        break;
    case CfcGraphicsObject::InputVarType:
    case CfcGraphicsObject::InOutVarType:
    case CfcGraphicsObject::ConstantType:
        startPin = PinTypeAndInex(PinTypeAndInex::VarOutputPin, 0);
        break;
    case CfcGraphicsObject::BranchPointType: {
        auto *bp = static_cast<CfcBranchConnectPoint *>(source);
        if (!bp->output1Line())
            startPin = PinTypeAndInex(PinTypeAndInex::BranchOutputPin1, 0);
        else if (!bp->output2Line())
            startPin = PinTypeAndInex(PinTypeAndInex::BranchOutputPin2, 0);
        break;
    }
    case CfcGraphicsObject::ContinuationType:
        startPin = PinTypeAndInex(PinTypeAndInex::ConnectorPin, 0);
        break;
    default:
        break;
    }
    PinTypeAndInex endPin;
    switch (target->elementType()) {
    case CfcGraphicsObject::BlockType:
        endPin = static_cast<CfcBlockElement *>(target)->inputPinByName(record.targetPin);
        break;
    case CfcGraphicsObject::OutputVarType:
    case CfcGraphicsObject::InOutVarType:
        endPin = PinTypeAndInex(PinTypeAndInex::VarInputPin, 0);
        break;
    case CfcGraphicsObject::BranchPointType:
        endPin = PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0);
        break;
    case CfcGraphicsObject::ConnectorType:
        endPin = PinTypeAndInex(PinTypeAndInex::ConnectorPin, 0);
        break;
    default:
        break;
    }
    if (startPin.isNull() || endPin.isNull())
        return nullptr;
    // An input takes one line; a second would be dropped by the writer or
    // overwrite a slot. The source of a continuation is its single slot too.
    const bool endTaken = target->elementType() == CfcGraphicsObject::ConnectorType
        ? static_cast<CfcConnectorPairEnd *>(target)->line() != nullptr
        : target->lineCount(endPin) > 0;
    if (endTaken)
        return nullptr;
    if (source->elementType() == CfcGraphicsObject::ContinuationType
        && static_cast<CfcConnectorPairEnd *>(source)->line())
        return nullptr;
    // An enable pin names a pin the block must show.
    if (source->elementType() == CfcGraphicsObject::BlockType && startPin.kind == PinTypeAndInex::EnoPin
        && !static_cast<CfcBlockElement *>(source)->hasEnEno())
        return nullptr;
    if (target->elementType() == CfcGraphicsObject::BlockType && endPin.kind == PinTypeAndInex::EnPin
        && !static_cast<CfcBlockElement *>(target)->hasEnEno())
        return nullptr;
    const QPoint start = roundedPoint(source->pos()) + source->pinConnectPoint(startPin);
    const QPoint end = roundedPoint(target->pos()) + target->pinConnectPoint(endPin);
    auto *line = new CfcLineElement(source, startPin, target, endPin, segmentsThrough(start, record.bendPoints, end));
    source->attachLine(startPin, line);
    target->attachLine(endPin, line);
    return line;
}

void CFCManager::renameVariableReferences(const QString &newName, const QString &oldName)
{
    CFCgraphicsScene *s = scene();
    const QList<CfcElementWithLocalId *> items = m_itemMap.values();
    for (CfcElementWithLocalId *item : items) {
        if (renameSyncChoice == 0 || renameSyncChoice == 4)
            return;
        const int t = item->elementType();
        if (t != CfcGraphicsObject::InputVarType && t != CfcGraphicsObject::OutputVarType
            && t != CfcGraphicsObject::InOutVarType)
            continue;
        auto *var = static_cast<CfcVarElement *>(item);
        // Elements renamed or removed on the way are looked up again.
        if (m_itemMap.value(var->localId()) != var || var->name() != oldName)
            continue;
        if (renameSyncChoice != 2) {
            const QString question = QStringLiteral("The variable \"%1\" is referenced at \"POU:%2 Item.id=%3\". "
                                                    "Should it be synchronized and modified to \"%4\" ?")
                                         .arg(oldName, m_pou ? m_pou->name() : QString())
                                         .arg(var->localId())
                                         .arg(newName);
            RefershVariableDialog dialog(question);
            if (prompts().exec(&dialog) != QDialog::Accepted || (renameSyncChoice != 1 && renameSyncChoice != 2))
                continue;
        }
        s->pushUndoCommand(new RenameVarNameCommand(s, var, newName));
    }
}

void CFCManager::locateElement(const PouPosition &position)
{
    CFCgraphicsScene *s = scene();
    s->clearSelection();
    // Only elements: line ids are a separate numbering that build errors never name.
    CfcElementWithLocalId *element = m_itemMap.value(position.elementId);
    if (!element || s->views().isEmpty())
        return;
    ErrorMark mark;
    QString input = position.inputName;
    if (position.hasStLine) {
        mark.kind = 1;
        if (element->elementType() == CfcGraphicsObject::BlockType) {
            auto *block = static_cast<CfcBlockElement *>(element);
            QString name = block->inputPinName(0);
            if (block->inputPinCount() == 1 && !isBlank(name)) {
                mark = {2, block->inputPinName(0)};
                const QList<CfcLineElement *> lines = block->linesAt(PinTypeAndInex(PinTypeAndInex::InputPin, 0));
                if (!lines.isEmpty())
                    lines.first()->markSelected();
            }
        } else if (element->elementType() == CfcGraphicsObject::OutputVarType
                   || element->elementType() == CfcGraphicsObject::InOutVarType) {
            auto *var = static_cast<CfcVarElement *>(element);
            const QList<CfcLineElement *> lines = var->linesAt(PinTypeAndInex(PinTypeAndInex::VarInputPin, 0));
            if (!lines.isEmpty())
                lines.first()->markSelected();
            mark = {2, QString()};
        }
    } else if (isBlank(input)) {
        mark = {1, QString()};
    } else {
        mark = {2, input};
    }
    element->setErrorMark(mark);
    element->setSelected(true);
    s->views().first()->centerOn(element);
}
