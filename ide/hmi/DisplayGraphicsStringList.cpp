/*
 * Ties a display item to a string list kept by the display, holding both the list's name and a
 * guarded pointer to it. The name finds the list again when the pointer is empty, and the image
 * record is resolved from it too. An item either creates its list on construction or starts
 * detached, is given a name, and then gets its own copy through takeCopyOfNamedList().
 */
#include "DisplayGraphicsStringList.h"

#include "DisplayGraphicsScene.h"
#include "DisplayImage.h"
#include "DisplayManager.h"
#include "DisplayPropertyTable.h"
#include "hmi_resources/DisplayStringListComponent.h"

DisplayGraphicsStringList::DisplayGraphicsStringList(DisplayManager *display)
{
    if (!display)
        return;
    if (DisplayStringListComponent *list = display->addStringList(QString())) {
        m_stringListNode = list;
        m_strList = list->name();
    }
}

DisplayGraphicsStringList *DisplayGraphicsStringList::createDetached() { return new DisplayGraphicsStringList(); }

// The list gets the font as a size: 8 for EWP2_6x8, 16 for anything else. Only a list already held
// is updated; no lookup by name happens here.
void DisplayGraphicsStringList::setFontType(DISPLAY_FONT_TYPE t)
{
    m_fontType = t;
    if (m_stringListNode)
        m_stringListNode->setFontType(t == EWP2_6x8 ? 8 : 16);
}

void DisplayGraphicsStringList::setStrList(const QString &name) { m_strList = name; }

void DisplayGraphicsStringList::setPictureWidth(uint w)
{
    // Has to come before the width changes, because contentRect() is built from it and the scene
    // still needs the old bounds.
    prepareGeometryChange();
    m_width = w;
}

void DisplayGraphicsStringList::setPictureHeight(uint h)
{
    prepareGeometryChange();
    m_height = h;
}

DisplayStringListComponent *DisplayGraphicsStringList::stringListComponent()
{
    if (!m_stringListNode) {
        if (const DisplayManager *resources = display())
            m_stringListNode = resources->findStringList(m_strList);
    }
    return m_stringListNode;
}

void DisplayGraphicsStringList::adoptStringList(DisplayStringListComponent *list)
{
    m_stringListNode = list;
    if (list)
        m_strList = list->name();
}

void DisplayGraphicsStringList::takeCopyOfNamedList(DisplayManager *display)
{
    if (!display)
        return;
    // The source is looked up first, since adoptStringList() below replaces m_strList with the new
    // list's name. If no source is found, the item still gets a list, with nothing copied into it.
    DisplayStringListComponent *source = display->findStringList(m_strList);
    DisplayStringListComponent *own = display->addStringList(QString());
    if (!own)
        return;
    if (source)
        own->copyEntriesFrom(source);
    adoptStringList(own);
}

void DisplayGraphicsStringList::removeStringList()
{
    DisplayStringListComponent *list = stringListComponent();
    DisplayManager *resources = display();
    if (list && resources)
        resources->removeStringList(list);
    m_stringListNode = nullptr;
}

void DisplayGraphicsStringList::editStrings()
{
    if (DisplayManager *resources = display())
        resources->editStringList(m_strList);
}

void DisplayGraphicsStringList::removeSelf()
{
    removeStringList();
    DisplayGraphicsObject::removeSelf();
}

QList<int> DisplayGraphicsStringList::propertyList() const
{
    return {PropItemName, PropX, PropY, PropPictureWidth, PropPictureHeight, PropFontType, PropBorderPoint, PropStrList};
}

bool DisplayGraphicsStringList::isStoredProperty(const QString &name) const { return isStoredByRule(name, {}); }

QByteArray DisplayGraphicsStringList::toBytes() const
{
    const QPointF pos = this->pos();
    QByteArray out
        = DisplayImage::itemHead(this, 4, int(pos.x()), int(pos.y()), int(m_width), int(m_height), -1);
    DisplayImage::putU8(out, m_fontType);
    DisplayImage::putU8(out, borderPoint());
    DisplayImage::putU8(out, 0xFF);
    DisplayImage::putU8(out, 0xFF);
    const DisplayManager *resources = display();
    // The record refers to the list by its position in stringListNames(): the third name gives 2,
    // while an unknown name or a missing display gives 0xFF.
    const int index = resources ? resources->stringListNames().indexOf(m_strList) : -1;
    DisplayImage::putU8(out, index < 0 ? 0xFF : index);
    return out;
}
