// Kind 6: one string of the item's own string list at a time, paged through
// on the controller with its keys.
#pragma once

#include "DisplayGraphicsObject.h"

#include <QPointer>

class DisplayStringListComponent;

class DisplayGraphicsStringList : public DisplayGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(DISPLAY_FONT_TYPE fontType READ fontType WRITE setFontType)
    Q_PROPERTY(QString strList READ strList WRITE setStrList)
    Q_PROPERTY(uint pictureWidth READ pictureWidth WRITE setPictureWidth)
    Q_PROPERTY(uint pictureHeight READ pictureHeight WRITE setPictureHeight)
public:
    // Creates the item's own list with a generated name in the display (none without one).
    explicit DisplayGraphicsStringList(DisplayManager *display = nullptr);
    // Built from stored properties: the item gets a list of its own that copies
    // the named list's font and entries (see setStrList).
    static DisplayGraphicsStringList *createDetached();

    DISPLAY_FONT_TYPE fontType() const { return m_fontType; }
    void setFontType(DISPLAY_FONT_TYPE t);
    QString strList() const { return m_strList; }
    void setStrList(const QString &name);
    uint pictureWidth() const { return m_width; }
    void setPictureWidth(uint w);
    uint pictureHeight() const { return m_height; }
    void setPictureHeight(uint h);

    DisplayStringListComponent *stringListComponent();
    // Takes over the given list (undo of a deletion brings its list back).
    void adoptStringList(DisplayStringListComponent *list);
    // A new list of the item's own in the display, with the font and entries of its named one.
    void takeCopyOfNamedList(DisplayManager *display);
    void removeStringList();
    void editStrings();
    void removeSelf() override;

    int itemType() const override { return 6; }
    QList<int> propertyList() const override;
    bool isStoredProperty(const QString &name) const override;
    QByteArray toBytes() const override;

protected:
    QRectF contentRect() const override { return QRectF(0, 0, m_width, m_height); }
    void paintContent(QPainter *) const override { }
    StaticPart staticPart() const override { return StaticNothing; }

private:
    DISPLAY_FONT_TYPE m_fontType = EWP2_6x8;
    QString m_strList;
    uint m_width = 6;
    uint m_height = 8;
    QPointer<DisplayStringListComponent> m_stringListNode;
};
