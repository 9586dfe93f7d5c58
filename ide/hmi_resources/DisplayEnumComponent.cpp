/*
 * Keeps the ordered value and description pairs of one enumeration and passes them to an editing
 * table, to XML and to the display image. Appended entries, and inserted or pasted ones whose
 * value is taken, get the lowest free value from 0 up. setValueAt() and loadXml() store what they
 * are given, so a duplicate check there is up to the caller. Name checks and removal go on to the
 * root, which the base class reaches through checkName() and leaveRoot().
 */
#include "DisplayEnumComponent.h"

#include "DisplayImageRecords.h"
#include "EnumerateModel.h"
#include "EnumerateView.h"
#include "DisplayResourceHost.h"
#include "EnumerativesRootComponent.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/Utils.h"

#include <QSet>

DisplayEnumComponent::DisplayEnumComponent(EnumerativesRootComponent *root, const QString &name,
                                           DisplayResourceHost *host, QObject *parent)
    : DisplayResourceComponent(name, 42, QStringLiteral(":/VantrelIcon/enumeratives.png"), host, parent),
      m_root(root), m_model(new EnumerateModel(this))
{
}

DisplayEnumComponent::~DisplayEnumComponent()
{
    // The window goes first because its view works on m_model. The base destructor closes the node
    // too, but only after the model is deleted.
    closeNode();
    delete m_model;
}

QWidget *DisplayEnumComponent::createSubWindowWidget(QWidget *parent)
{
    auto *view = new EnumerateView(parent);
    view->setEnumModel(m_model);
    view->setPrompts(host()->prompts());
    return view;
}

int DisplayEnumComponent::valueAt(int row) const { return row >= 0 && row < m_entries.size() ? m_entries.at(row).value : 0; }

QString DisplayEnumComponent::descriptionAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).description : QString();
}

bool DisplayEnumComponent::setValueAt(int row, int value)
{
    if (row >= 0 && row < m_entries.size())
        m_entries[row].value = value;
    // True is returned even for a row outside the list, where nothing is stored.
    return true;
}

bool DisplayEnumComponent::setDescriptionAt(int row, const QString &text)
{
    if (row >= 0 && row < m_entries.size())
        m_entries[row].description = text;
    return true;
}

bool DisplayEnumComponent::isDuplicateValue(int value, int row) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).value == value)
            return i != row;
    return false;
}

int DisplayEnumComponent::nextFreeValue() const
{
    // Values 0, 1 and 3 give 2. Negative values in use do not matter, as the search starts at 0.
    QSet<qint32> used;
    for (const EnumValueItem &e : m_entries)
        used.insert(e.value);
    int v = 0;
    while (used.contains(v))
        ++v;
    return v;
}

void DisplayEnumComponent::appendEntry()
{
    EnumValueItem e;
    e.value = nextFreeValue();
    m_entries.append(e);
}

void DisplayEnumComponent::insertEntry(int value, const QString &description, int row)
{
    EnumValueItem e;
    e.value = isDuplicateValue(value, -1) ? nextFreeValue() : value;
    e.description = description;
    // A row equal to the size is still valid for insert(). Other rows outside the list, such as
    // -1, append.
    if (row < 0 || row > m_entries.size())
        m_entries.append(e);
    else
        m_entries.insert(row, e);
}

void DisplayEnumComponent::pasteEntry(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    EnumValueItem e;
    bool ok = false;
    // "7,red" gives 7 and "red", and text after a second comma is dropped. An unreadable number
    // counts as 0, which is then replaced if 0 is taken.
    e.value = parts.value(0).toInt(&ok);
    if (!ok)
        e.value = 0;
    if (parts.size() > 1)
        e.description = parts.at(1);
    if (isDuplicateValue(e.value, -1))
        e.value = nextFreeValue();
    m_entries.append(e);
}

void DisplayEnumComponent::removeEntry(int row)
{
    if (row >= 0 && row < m_entries.size())
        m_entries.removeAt(row);
}

void DisplayEnumComponent::saveXml(QDomElement &element) const
{
    for (const EnumValueItem &e : m_entries) {
        QDomElement item = xmlCreateElement(element, QStringLiteral("valueItem"));
        item.setAttribute(QStringLiteral("value"), QString::number(e.value));
        item.setAttribute(QStringLiteral("description"), e.description);
    }
}

void DisplayEnumComponent::loadXml(const QDomElement &element, PartlyReadFile *notes)
{
    // Entries are added to those already present; the list is not cleared first.
    for (QDomElement e = element.firstChildElement(QStringLiteral("valueItem")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("valueItem"))) {
        EnumValueItem item;
        item.value = readNumber(QStringLiteral("value"), e.attribute(QStringLiteral("value")), notes);
        item.description = e.attribute(QStringLiteral("description"));
        m_entries.append(item);
    }
}

QByteArray DisplayEnumComponent::toBytes() const
{
    QList<QByteArray> records;
    for (const EnumValueItem &e : m_entries)
        records << enumItemToBytes(e);
    return DisplayImage::resourceRecord(records);
}

bool DisplayEnumComponent::checkName(const QString &name, QString &message) const
{
    return m_root->checkName(name, message);
}

void DisplayEnumComponent::leaveRoot() { m_root->removeEnum(this); }
