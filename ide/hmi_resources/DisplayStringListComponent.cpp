/*
 * Keeps the entries of one string list in memory and turns them into a tree item, a table window,
 * an edit dialog, XML and the bytes of the display image. The window and the dialog work on the
 * same table model and delegate, so what is set on the model for one also holds for the other.
 * Entries are addressed by their position, and the accessors check it. On the way to the image,
 * toBytes() goes through the entries in order, and each one binds its visibility variable, draws
 * its text and appends the bitmap.
 */
#include "DisplayStringListComponent.h"

#include "DisplayImageRecords.h"
#include "DisplayResourceHost.h"
#include "core/HandleSubWindow.h"
#include "LcdRendering.h"
#include "StringListRootComponent.h"
#include "StringListItemDelegate.h"
#include "StringListTableModel.h"
#include "StringListTableView.h"
#include "StringListsEditDialog.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/Utils.h"

// An empty name is replaced by a new one from the root, so the root must be set by then. The host
// may be null here, in which case the sub-window holder gets no area.
DisplayStringListComponent::DisplayStringListComponent(StringListRootComponent *root, const QString &name,
                                                       DisplayResourceHost *host, QObject *parent)
    : QObject(parent), m_root(root), m_host(host), m_model(new StringListTableModel(this)),
      m_delegate(new StringListItemDelegate(this)), m_name(name.isEmpty() ? root->newListName() : name),
      m_holder(new HandleSubWindow(this, host ? host->resourceArea() : nullptr))
{
}

DisplayStringListComponent::~DisplayStringListComponent()
{
    // The window goes first because its view still uses the model and the delegate deleted below.
    // The holder is needed for closing, so it is deleted after that.
    m_holder->closeSubWindow(true);
    // Takes the member and not treeItem(), which would build an item just to delete it.
    deleteTreeItem(m_treeItem);
    delete m_holder;
    delete m_model;
    delete m_delegate;
}

TreeItemWithComponent *DisplayStringListComponent::treeItem()
{
    // The item is built on the first call and kept, so later calls return the same one.
    if (!m_treeItem) {
        m_treeItem = new TreeItemWithComponent(this, 41);
        m_treeItem->setText(0, m_name);
        m_treeItem->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/set_stringlist.png")));
    }
    return m_treeItem;
}

void DisplayStringListComponent::doubleClicked()
{
    // The edit dialog turns editing on in this same model, so it is turned off again before the
    // window shows.
    m_model->setEditable(false);
    m_holder->showSubWindow();
}

QWidget *DisplayStringListComponent::createSubWindowWidget(QWidget *parent)
{
    auto *view = new StringListTableView(parent);
    view->setPrompts(m_host->prompts());
    view->setModel(m_model);
    view->setItemDelegate(m_delegate);
    return view;
}

QPair<QString, QIcon> DisplayStringListComponent::subWindowTitleAndIcon()
{
    // Goes through treeItem(), so the title and icon are there even if the tree has not asked for
    // the item yet.
    return qMakePair(treeItem()->text(0), treeItem()->icon(0));
}

// An index outside the list gives an empty string, which a caller can't tell from an entry without
// text.
QString DisplayStringListComponent::stringAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).string : QString();
}

QString DisplayStringListComponent::variableAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).variable : QString();
}

bool DisplayStringListComponent::isVisibleAt(int index) const
{
    return index >= 0 && index < m_entries.size() && m_entries.at(index).visible;
}

// Empty for a list without entries, through the range check of stringAt().
QString DisplayStringListComponent::firstString() const { return stringAt(0); }

// Returns false and changes nothing when the index is outside the list. The change is not
// announced to the table model from here; that is up to the caller.
bool DisplayStringListComponent::setStringAt(int index, const QString &text)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    m_entries[index].string = text;
    return true;
}

bool DisplayStringListComponent::setVariableAt(int index, const QString &text)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    m_entries[index].variable = text;
    return true;
}

// Takes the flag before the index, unlike the other setters, and ignores an index outside the list
// without telling the caller.
void DisplayStringListComponent::setVisibleFlagAt(bool flag, int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries[index].visible = flag;
}

void DisplayStringListComponent::removeEntryAt(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

void DisplayStringListComponent::appendEntry(const StringListEntry &entry) { m_entries.append(entry); }

QStringList DisplayStringListComponent::strings() const
{
    QStringList list;
    for (const StringListEntry &e : m_entries)
        list << e.string;
    return list;
}

void DisplayStringListComponent::copyEntriesFrom(const DisplayStringListComponent *other)
{
    // The number of rows may change, so the copy sits between the start and end of a model reset,
    // and open views read the table anew. The name stays as it is.
    m_model->beginReset();
    m_entries = other->m_entries;
    m_fontType = other->m_fontType;
    m_model->endReset();
}

StringListSnapshot DisplayStringListComponent::snapshot() const
{
    StringListSnapshot s;
    s.name = m_name;
    s.fontType = m_fontType;
    s.entries = m_entries;
    // The position is the one in the root at this moment; later moves in the root do not change
    // the snapshot.
    s.index = m_root->indexOf(this);
    return s;
}

void DisplayStringListComponent::openEditDialog()
{
    // Must come before the dialog runs, since doubleClicked() may have left the shared model
    // read-only.
    m_model->setEditable(true);
    StringListsEditDialog dialog(m_model, m_delegate);
    dialog.tableView()->setPrompts(m_host->prompts());
    m_host->userPrompts().exec(&dialog);
}

void DisplayStringListComponent::writeXml(QDomElement &element) const
{
    xmlAppendText(xmlCreateElement(element, QStringLiteral("fontType")), QString::number(m_fontType));
    for (const StringListEntry &e : m_entries) {
        QDomElement info = xmlCreateElement(element, QStringLiteral("strListInfo"));
        info.setAttribute(QStringLiteral("string"), e.string);
        info.setAttribute(QStringLiteral("variable"), e.variable);
        // The attribute is spelled "visiable" here and in readXml(); both must keep the same
        // spelling or saved flags would be lost.
        info.setAttribute(QStringLiteral("visiable"), e.visible ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
}

// Appends to the entries already there, so a list that is to match the element must be empty
// before. The children may come in any order, and tags other than the two handled are skipped.
void DisplayStringListComponent::readXml(const QDomElement &element, PartlyReadFile *notes)
{
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("strListInfo")) {
            StringListEntry entry;
            entry.string = e.attribute(QStringLiteral("string"));
            entry.variable = e.attribute(QStringLiteral("variable"));
            // Upper and lower case are alike, so "true" counts as well; a missing attribute or any
            // other text gives false.
            entry.visible = e.attribute(QStringLiteral("visiable")).toUpper() == QLatin1String("TRUE");
            m_entries.append(entry);
        } else if (e.tagName() == QLatin1String("fontType")) {
            m_fontType = readNumber(e.tagName(), e.text(), notes);
        }
    }
}

QImage stringListEntryImage(const StringListEntry &entry, int pixelSize)
{
    // An empty text gives a null image, whose width of 0 is what the record then stores.
    if (entry.string.isEmpty())
        return QImage();
    return renderTextImage(entry.string, pixelSize, lcdFamilyForPixelSize(pixelSize));
}

QByteArray stringListEntryBitmap(const QImage &image) { return imageToLcdBitmap(image); }

QByteArray stringListEntryToBytes(const StringListEntry &entry, int fontType, const VarCsvToMap *compiled)
{
    QByteArray out;
    qint32 visibility = -1;
    // The index is written for an entry that is not marked visible and names a variable; otherwise
    // -1 stays. So an entry bound to index 7 writes 7, while a visible entry, or one whose
    // variable does not resolve, writes -1.
    if (!entry.visible && !entry.variable.isEmpty()) {
        const DisplayImage::Binding b = DisplayImage::resolveVariable(compiled, entry.variable);
        if (b.bound && b.index >= 0)
            visibility = b.index;
    }
    DisplayImage::putI32(out, visibility);
    // A font type of 16 is drawn at 16 pixels and any other at 8, so 12 also gives 8.
    const QImage image = stringListEntryImage(entry, fontType == 16 ? 16 : 8);
    // The width goes before the bitmap, giving the record the order visibility, width, pixels.
    DisplayImage::putU8(out, image.width());
    out.append(stringListEntryBitmap(image));
    return out;
}

QByteArray DisplayStringListComponent::toBytes() const
{
    QList<QByteArray> records;
    // Without a host there are no compiled variables, and null is passed in their place.
    for (const StringListEntry &e : m_entries)
        records << stringListEntryToBytes(e, m_fontType, host() ? host()->compiledVariables() : nullptr);
    return DisplayImage::resourceRecord(records);
}
