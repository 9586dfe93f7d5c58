/*
 * Loads the catalogue of contact and coil instructions from XML and serves it by name, by group
 * and in file order. The constructor reads the file and load() turns its Contact and Coil elements
 * into owned definitions, with a name map and group lists built alongside. LdElementFactory looks
 * instructions up through the singleton, while createTreeItem offers a definition as a tree entry
 * whose mime data carries its name. The program folder has to be set before the first instance()
 * call.
 */
#include "LdContactDefineManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QIcon>
#include <QMimeData>
#include <QTreeWidgetItem>

#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the
// anonymous one below.
static void initLadderResources() { Q_INIT_RESOURCE(ladder); }

namespace {
// One shared string behind a function, so it is constructed on first use whichever of
// setProgramFolder and instance() comes first.
QString &programFolderSetting()
{
    static QString folder;
    return folder;
}

// The helper returns a code in which 0 stands for true, hence the comparison.
bool flag(const QDomElement &e, const QString &name) { return xmlGetBoolAttribute(e, name) == 0; }

// Empty parts are kept: "" gives one empty entry, "a//b" three.
QStringList splitTypes(const QString &text) { return text.split(QLatin1Char('/')); }

// In the mapping and sync modes dataTypes keeps its default of one empty entry. A type such as
// "INT/REAL" leaves the mode at Listed and gives two entries.
ParamDefine readParam(const QDomElement &p)
{
    ParamDefine d;
    d.preTip = p.attribute(QStringLiteral("PreTip"));
    const QString type = p.attribute(QStringLiteral("DataType"));
    if (type == QLatin1String("DataTypeMapping"))
        d.dataTypeMode = ParamDefine::DataTypeMapping;
    else if (type == QLatin1String("DataTypeSync"))
        d.dataTypeMode = ParamDefine::DataTypeSync;
    else
        d.dataTypes = splitTypes(type);
    d.isConst = flag(p, QStringLiteral("IsConst"));
    if (d.isConst)
        d.constStr = p.attribute(QStringLiteral("ConstStr"));
    return d;
}

// A missing child comes back as a null element, whose attribute reads as an empty string; absent
// and empty content are therefore the same to callers.
QString childContent(const QDomElement &e, const QString &tag)
{
    return xmlFindChildElement(e, tag).attribute(QStringLiteral("Content"));
}

// Joins a tree item to its definition, so code holding the item can ask for its mime data. The
// pointer is not owned: the definition must outlive the item.
class ContactDefineTreeItem : public QTreeWidgetItem, public IMimeData
{
public:
    explicit ContactDefineTreeItem(const IContactDefineTreeItem *define) : QTreeWidgetItem(0), m_define(define) { }
    QMimeData *mimeData() const override { return m_define->mimeData(); }

private:
    const IContactDefineTreeItem *m_define;
};
} // namespace

QMimeData *LdContactDefine::mimeData() const
{
    auto *data = new QMimeData;
    // The format tells contact from coil, and the payload is the UTF-8 name that findDefine takes
    // as its key. The caller gets a new object to own.
    data->setData(kind == CoilKind ? QStringLiteral("Coil") : QStringLiteral("Contact"), nameInTree.toUtf8());
    return data;
}

QTreeWidgetItem *LdContactDefine::createTreeItem() const
{
    // The icons below come from the ":/" resources, which have to be registered before they are
    // opened.
    initLadderResources();
    auto *item = new ContactDefineTreeItem(this);
    item->setText(0, nameInTree);
    item->setIcon(0, QIcon(kind == CoilKind ? QStringLiteral(":/Icons/coil_define.ico")
                                            : QStringLiteral(":/Icons/contact_define.ico")));
    item->setToolTip(0, simpleExp);
    return item;
}

QList<const LdContactDefine *> LdContactDefineManager::definitions() const
{
    QList<const LdContactDefine *> all;
    for (const auto &d : m_definitions)
        all << d.get();
    return all;
}

// Has an effect only before the first instance() call, which fixes the path for the rest of the
// run.
void LdContactDefineManager::setProgramFolder(const QString &folder) { programFolderSetting() = folder; }

LdContactDefineManager *LdContactDefineManager::instance()
{
    // Built once on first use and not deleted, so definition pointers taken from it stay usable
    // until the program ends.
    static LdContactDefineManager *manager = [] {
        const QString folder =
            programFolderSetting().isEmpty() ? QCoreApplication::applicationDirPath() : programFolderSetting();
        return new LdContactDefineManager(QDir(folder + QStringLiteral("/cfg/LdContactsDefine.xml")).absolutePath());
    }();
    return manager;
}

LdContactDefineManager::LdContactDefineManager(const QString &path)
{
    QFile file(path);
    // An unreadable file leaves the catalogue empty: findDefine then returns null, and the factory
    // knows just its four built-in instructions. Content that fails to parse has the same result.
    if (!file.open(QIODevice::ReadOnly))
        return;
    load(file.readAll());
}

void LdContactDefineManager::load(const QByteArray &content)
{
    QDomDocument document;
    if (!XmlDocumentReader::parse(QString::fromUtf8(content), &document))
        return;
    for (QDomNode n = document.documentElement().firstChild(); !n.isNull(); n = n.nextSibling()) {
        // A comment or text node converts to a null element with an empty tag name, so the test
        // below skips it too.
        const QDomElement e = n.toElement();
        const QString tag = e.tagName();
        if (tag != QLatin1String("Contact") && tag != QLatin1String("Coil"))
            continue;
        auto d = std::make_unique<LdContactDefine>();
        d->kind = tag == QLatin1String("Coil") ? LdContactDefine::CoilKind : LdContactDefine::ContactKind;
        d->canCreateByDefine = flag(e, QStringLiteral("CanCreatByDefine"));
        d->dataTypeSelect = flag(e, QStringLiteral("DataTypeSelect"));
        d->dataTypeSyncSelection = splitTypes(childContent(e, QStringLiteral("DataTypeSyncSelection")));
        d->graphics = childContent(e, QStringLiteral("Graphics"));
        d->compileStr = childContent(e, QStringLiteral("CompileStr"));
        d->group = e.attribute(QStringLiteral("Group"));
        d->nameInGroup = e.attribute(QStringLiteral("NameInGroup"));
        d->nameInTree = e.attribute(QStringLiteral("NameInTree"));
        d->simpleExp = e.attribute(QStringLiteral("SimpleExp"));
        d->chineseSimpleExp = e.attribute(QStringLiteral("ChineseSimpleExp"));
        d->hasDataTypeMapping = flag(e, QStringLiteral("HasDataTypeMapping"));
        if (d->hasDataTypeMapping) {
            // "INT:DINT/REAL;BOOL:BYTE" gives INT with DINT and REAL, then BOOL with BYTE. An
            // entry without exactly one colon is dropped, which also covers the empty piece after
            // a trailing semicolon.
            const QStringList entries = childContent(e, QStringLiteral("DataTypeMapping")).split(QLatin1Char(';'));
            for (const QString &entry : entries) {
                const QStringList parts = entry.split(QLatin1Char(':'));
                if (parts.size() == 2)
                    d->dataTypeMapping.append({parts.at(0), splitTypes(parts.at(1))});
            }
        }
        // The presence of the element, not its content, makes the parameter exist; the factory's
        // elements can rely on hasParam1 and hasParam2.
        const QDomElement p1 = xmlFindChildElement(e, QStringLiteral("Param1"));
        if (!p1.isNull()) {
            d->hasParam1 = true;
            d->param1 = readParam(p1);
        }
        const QDomElement p2 = xmlFindChildElement(e, QStringLiteral("Param2"));
        if (!p2.isNull()) {
            d->hasParam2 = true;
            d->param2 = readParam(p2);
        }
        // The raw pointer is taken before the move below empties d, and stays valid because moving
        // a unique_ptr leaves the object in place. If a name occurs twice, the later definition
        // wins in the map, while both remain in the list and the group holds the name twice.
        m_definitionsByName.insert(d->nameInTree, d.get());
        m_groups[d->group].append(d->nameInTree);
        m_definitions.push_back(std::move(d));
    }
}
