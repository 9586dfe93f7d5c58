/*
 * Keeps the ordered entries of one image list, each with a start value, an end value, an image
 * name and the picture as Base64 text. Views made here share one model and one delegate, both
 * owned by the component. Pictures stay text in memory and in XML and are decoded only when
 * imageAt() is asked for one. A picture read from a file goes through setImageFileAt(), which also
 * informs the model, while the plain setters change just the entry.
 */
#include "DisplayImageListComponent.h"

#include "StoredPicture.h"
#include "DisplayImageRecords.h"
#include "DisplayResourceHost.h"
#include "ImageListItemDelegate.h"
#include "ImageListModel.h"
#include "ImageListRootComponent.h"
#include "ImageListView.h"
#include "foundation/Utils.h"

#include <QBuffer>

DisplayImageListComponent::DisplayImageListComponent(ImageListRootComponent *root, const QString &name,
                                                     DisplayResourceHost *host, QObject *parent)
    : DisplayResourceComponent(name, 42, QStringLiteral(":/VantrelIcon/iamge_lists.png"), host, parent),
      m_model(new ImageListModel(this)), m_delegate(new ImageListItemDelegate(this)), m_root(root)
{
}

DisplayImageListComponent::~DisplayImageListComponent()
{
    // The window is closed before the model and the delegate are deleted, because its view uses
    // both.
    closeNode();
    delete m_model;
    delete m_delegate;
}

QWidget *DisplayImageListComponent::createSubWindowWidget(QWidget *parent)
{
    auto *view = new ImageListView(parent);
    view->setImageListModel(m_model);
    view->setPrompts(host()->prompts());
    // A Qt view does not take ownership of its delegate, so the destructor has to delete it.
    view->setItemDelegate(m_delegate);
    return view;
}

QString DisplayImageListComponent::initValueAt(int i) const
{
    return i >= 0 && i < m_entries.size() ? m_entries.at(i).initValue : QString();
}

QString DisplayImageListComponent::endValueAt(int i) const
{
    return i >= 0 && i < m_entries.size() ? m_entries.at(i).endValue : QString();
}

QString DisplayImageListComponent::imageNameAt(int i) const
{
    return i >= 0 && i < m_entries.size() ? m_entries.at(i).imageName : QString();
}

bool DisplayImageListComponent::setInitValueAt(int i, const QString &text)
{
    if (i >= 0 && i < m_entries.size())
        m_entries[i].initValue = text;
    // Also true for a row outside the list, where nothing changes.
    return true;
}

bool DisplayImageListComponent::setEndValueAt(int i, const QString &text)
{
    if (i >= 0 && i < m_entries.size())
        m_entries[i].endValue = text;
    return true;
}

bool DisplayImageListComponent::setImageNameAt(int i, const QString &text)
{
    if (i >= 0 && i < m_entries.size())
        m_entries[i].imageName = text;
    return true;
}

void DisplayImageListComponent::setImageBase64At(int i, const QString &text)
{
    if (i >= 0 && i < m_entries.size())
        m_entries[i].imageBase64 = text;
}

QString DisplayImageListComponent::firstImageBase64() const
{
    return m_entries.isEmpty() ? QString() : m_entries.first().imageBase64;
}

QImage DisplayImageListComponent::imageAt(int i) const
{
    if (i >= 0 && i < m_entries.size())
        return imageFromBase64(m_entries.at(i).imageBase64);
    // A row outside the list gives a transparent 12 x 12 picture instead of a null one. The fill
    // is needed because a new QImage has undefined pixels.
    QImage empty(12, 12, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    return empty;
}

// The leading :: selects the free function. Without it the member would call itself endlessly.
QImage DisplayImageListComponent::imageFromBase64(const QString &text) { return ::imageFromBase64(text); }

void DisplayImageListComponent::appendEntry() { m_entries.append(ImageListEntry()); }

void DisplayImageListComponent::insertEntry(const ImageListEntry &entry, int row)
{
    // The row is clamped, so in a list of three -1 inserts at the front and 9 at the end.
    m_entries.insert(qBound(0, row, m_entries.size()), entry);
}

void DisplayImageListComponent::removeEntry(int i)
{
    if (i >= 0 && i < m_entries.size())
        m_entries.removeAt(i);
}

QStringList DisplayImageListComponent::entryFields(int i) const
{
    if (i < 0 || i >= m_entries.size())
        return {};
    const ImageListEntry &e = m_entries.at(i);
    return {e.initValue, e.endValue, e.imageName, e.imageBase64};
}

QString DisplayImageListComponent::imageFileToBase64(const QString &path) { return imageFileToBase64Png(path); }

void DisplayImageListComponent::setImageFileAt(int row, const QString &path)
{
    // The file is converted before the row is checked, so a bad row costs the conversion but
    // changes nothing.
    const QString text = imageFileToBase64(path);
    if (row < 0 || row >= m_entries.size())
        return;
    // Copied before the entry is overwritten, because the model is given both the old and the new
    // text.
    const QString old = m_entries.at(row).imageBase64;
    m_entries[row].imageBase64 = text;
    m_model->setImageBase64(row, old, text);
}

void DisplayImageListComponent::saveXml(QDomElement &element) const
{
    for (const ImageListEntry &e : m_entries) {
        // The spellings "aIamge" and "endVaule" belong to the stored format. loadXml() looks for
        // the same ones, so changing them would lose the data of saved projects.
        QDomElement image = xmlCreateElement(element, QStringLiteral("aIamge"));
        image.setAttribute(QStringLiteral("initValue"), e.initValue);
        image.setAttribute(QStringLiteral("endVaule"), e.endValue);
        image.setAttribute(QStringLiteral("imageName"), e.imageName);
        xmlAppendText(xmlCreateElement(image, QStringLiteral("aIamgeBase64")), e.imageBase64);
    }
}

void DisplayImageListComponent::loadXml(const QDomElement &element)
{
    for (QDomElement e = element.firstChildElement(QStringLiteral("aIamge")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("aIamge"))) {
        ImageListEntry entry;
        entry.initValue = e.attribute(QStringLiteral("initValue"));
        entry.endValue = e.attribute(QStringLiteral("endVaule"));
        entry.imageName = e.attribute(QStringLiteral("imageName"));
        // If there are several picture elements the last one wins; with none the picture stays
        // empty.
        for (QDomElement b = e.firstChildElement(QStringLiteral("aIamgeBase64")); !b.isNull();
             b = b.nextSiblingElement(QStringLiteral("aIamgeBase64")))
            entry.imageBase64 = b.text();
        m_entries.append(entry);
    }
}

QByteArray DisplayImageListComponent::toBytes() const
{
    QList<QByteArray> records;
    for (const ImageListEntry &e : m_entries)
        records << imageListEntryToBytes(e);
    return DisplayImage::resourceRecord(records);
}

bool DisplayImageListComponent::checkName(const QString &name, QString &message) const
{
    return m_root->checkName(name, message);
}

// Only takes the list out of the root. deleteMyself() deletes the object right afterwards.
void DisplayImageListComponent::leaveRoot() { m_root->removeImageList(this); }
