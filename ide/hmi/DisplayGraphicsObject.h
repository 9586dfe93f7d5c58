// The common base of the six HMI item kinds: id, name, border and visibility
// condition, the kind's property list, its "displayItem" element, the snap to
// whole pixels and the undoable property writes of the property table.
#pragma once

#include <QDomElement>
#include <QGraphicsObject>
#include <QImage>
#include <QMap>
#include <QVariant>

class DisplayGraphicsScene;
class DisplayManager;
class QPainter;

class DisplayGraphicsObject : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(QString itemName READ itemName)
    Q_PROPERTY(int borderPoint READ borderPoint WRITE setBorderPoint)
    Q_PROPERTY(QString visibleItem READ visibleItem WRITE setVisibleItem)
    Q_PROPERTY(bool isVisibleItemFalg READ isVisibleItemFalg WRITE setIsVisibleItemFalg)
public:
    enum DISPLAY_FONT_TYPE { EWP2_6x8 = 8, EWP2_8x16 = 16 };
    Q_ENUM(DISPLAY_FONT_TYPE)
    enum TEXT_ALIGNMENT { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
    Q_ENUM(TEXT_ALIGNMENT)
    enum VARIABLE_WR_ACCESS { RO = 0, RW = 1 };
    Q_ENUM(VARIABLE_WR_ACCESS)
    enum GUI_ACTION { OpenPage = 0, InvertBooL = 1, Close = 2, None = 255 };
    Q_ENUM(GUI_ACTION)
    enum T_FORMAT_TYPE { NULL_FORMAT = 0, BASE_FORMAT = 1, ENUM_FORMAT = 2, CUSTOM_FORMAT = 3, TIME_FORMAT = 4 };
    Q_ENUM(T_FORMAT_TYPE)

    DisplayGraphicsObject();

    int itemId() const { return m_itemId; }
    void setItemId(int id) { m_itemId = id; }
    QString itemName() const { return m_itemName; }
    void setItemName(const QString &name) { m_itemName = name; }
    int borderPoint() const { return m_borderPoint; }
    void setBorderPoint(int n);
    QString visibleItem() const { return m_visibleItem; }
    void setVisibleItem(const QString &v) { m_visibleItem = v; }
    bool isVisibleItemFalg() const { return m_isVisibleItemFalg; }
    void setIsVisibleItemFalg(bool f) { m_isVisibleItemFalg = f; }

    // The page the item is on, or null.
    DisplayGraphicsScene *page() const;
    // The display of the project the item's page belongs to; none off a page.
    DisplayManager *display() const;

    virtual bool isStoredProperty(const QString &name) const = 0;
    virtual int itemType() const { return 0; }
    virtual QList<int> propertyList() const = 0;
    int propertyAt(int index) const;
    int indexOfProperty(int key) const;
    virtual void setPictureFromFile(const QString &) { }
    virtual void setEnumValue(const QString &) { }
    virtual void setImageListAt0(const QString &) { }
    virtual void setButtonContent(const QString &, bool) { }
    virtual QStringList actionParameterChoices() const { return {}; }
    // The item's record in the display image; empty for an item without one.
    virtual QByteArray toBytes() const { return QByteArray(); }

    void toXml(QDomElement &parent) const;
    QMap<QString, QString> propertySnapshot() const;
    // Sets a stored property from its text; false when the text does not convert.
    bool setPropertyFromText(const QString &name, const QString &text);

    bool setPropertyUndoable(const QString &name, const QVariant &value, int row);
    void setVisibleFlagUndoable(bool flag);
    void setButtonContentUndoable(const QString &content, bool isImage);
    void setSetVariableState(int state);
    void setPropertyDirect(const QString &name, const QVariant &value);
    void setPropertyAndShowRow(const QString &name, const QVariant &value, int row);

    void emitMoveItemToFirst(int index) { emit moveItemToFirst(index); }
    void emitMoveItemToLast(int index) { emit moveItemToLast(index); }
    void emitMoveItem(int from, int to) { emit moveItem(from, to); }
    virtual void removeSelf();

    // The class name that the "type" attribute names.
    QString kindClassName() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QMap<int, int> formatTypeMap;

signals:
    void itemSeleted();
    void deleteThisItem();
    void deleteItemSelfAll();
    void upTableShow(int row);
    void moveItemToLast(int fromIndex);
    void moveItemToFirst(int fromIndex);
    void moveItem(int fromIndex, int toIndex);

public slots:
    void deleteItemObject() { emit deleteThisItem(); }
    void copySelf();

protected:
    // The content rectangle in item coordinates (without the border).
    virtual QRectF contentRect() const = 0;
    // Draws the content with its top-left corner at the origin.
    virtual void paintContent(QPainter *painter) const = 0;
    // Filled white before the frame (variable and button kinds).
    virtual bool fillsWhite() const { return false; }
    // Static rendering of the page's background: what the kind still draws.
    enum StaticPart { StaticAll, StaticNothing, StaticWhiteOnly, StaticFrameOnly };
    virtual StaticPart staticPart() const { return StaticAll; }
    bool staticRendering() const;
    bool isStoredByRule(const QString &name, const QStringList &alwaysStored) const;

    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    int m_itemId = -1;
    int m_borderPoint = 0;
    bool m_isVisibleItemFalg = true;
    QString m_visibleItem = QStringLiteral("True");
    QString m_itemName;
};

Qt::Alignment alignmentFlags(int alignment);
// A value of a stored property as "display.xml" holds it.
QString propertyValueText(const QVariant &value);
