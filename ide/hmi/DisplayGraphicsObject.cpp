/*
 * Loads, stores, edits and draws what the display item kinds have in common. Stored values are
 * found through Qt's meta-object: toXml and propertySnapshot turn them into text and
 * setPropertyFromText turns the text back, so both directions must agree on the format. The
 * undoable setters change nothing themselves; they hand the old and new values to the page, which
 * pushes a command, and they do nothing for an item off a page. Drawing goes through a temporary
 * image, into which paint puts fill, border and selection frame before the kind adds its content.
 */
#include "DisplayGraphicsObject.h"

#include "DisplayGraphicsScene.h"
#include "DisplayPropertyTable.h"
#include "foundation/Utils.h"
#include "foundation/UserPrompts.h"

#include <QFont>
#include <QGraphicsSceneContextMenuEvent>
#include <QLocale>
#include <QMenu>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

DisplayGraphicsObject::DisplayGraphicsObject()
{
    formatTypeMap = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    setFlag(ItemIsMovable);
    setFlag(ItemIsSelectable);
    // Without this flag Qt sends no ItemPositionChange, and the rounding in itemChange would not
    // happen.
    setFlag(ItemSendsGeometryChanges);
}

void DisplayGraphicsObject::setBorderPoint(int n)
{
    // Must come before the change: boundingRect grows with the border, and the scene has to drop
    // the old rectangle from its index first.
    prepareGeometryChange();
    m_borderPoint = n;
}

DisplayGraphicsScene *DisplayGraphicsObject::page() const { return qobject_cast<DisplayGraphicsScene *>(scene()); }

DisplayManager *DisplayGraphicsObject::display() const
{
    const DisplayGraphicsScene *p = page();
    return p ? p->display() : nullptr;
}

// An index outside the list gives 0 instead of failing.
int DisplayGraphicsObject::propertyAt(int index) const
{
    const QList<int> list = propertyList();
    return index >= 0 && index < list.size() ? list.at(index) : 0;
}

int DisplayGraphicsObject::indexOfProperty(int key) const { return propertyList().indexOf(key); }

// Decides which properties go into a file or a snapshot. The position is stored for each kind and
// the item name for none, unless alwaysStored lists it; any other name needs a key in
// propertyIdByKey that is also in the kind's propertyList. A property missing from both lists is
// therefore silently left out of the file.
bool DisplayGraphicsObject::isStoredByRule(const QString &name, const QStringList &alwaysStored) const
{
    if (name == QLatin1String("x") || name == QLatin1String("y") || alwaysStored.contains(name))
        return true;
    if (name == QLatin1String("itemName"))
        return false;
    const auto it = propertyIdByKey.constFind(name);
    return it != propertyIdByKey.cend() && propertyList().contains(it.value());
}

QString propertyValueText(const QVariant &value)
{
    switch (int(value.type())) {
    case QVariant::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QVariant::Double:
        // The shortest text that reads back as the same double: 0.1 becomes "0.1", not a row of
        // rounding digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QVariant::Font:
        return value.value<QFont>().toString();
    default:
        break;
    }
    if (value.canConvert<int>() && !value.canConvert<QString>())
        return QString::number(value.toInt());
    return value.toString();
}

namespace {
QString metaValueText(const QMetaProperty &p, const QVariant &v)
{
    // Enumerations are written as numbers, because setPropertyFromText reads them back with toInt.
    if (p.isEnumType())
        return QString::number(v.toInt());
    return propertyValueText(v);
}
} // namespace

void DisplayGraphicsObject::toXml(QDomElement &parent) const
{
    QDomElement e = xmlCreateElement(parent, QStringLiteral("displayItem"));
    e.setAttribute(QStringLiteral("type"), kindClassName());
    const QMetaObject *mo = metaObject();
    // The meta-object lists inherited properties before the kind's own, in declaration order.
    // Reading applies the values in file order, so reordering Q_PROPERTY lines changes which value
    // is set first.
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        if (!isStoredProperty(name))
            continue;
        QDomElement child = xmlCreateElement(e, name);
        xmlAppendText(child, metaValueText(p, p.read(this)));
    }
}

// Holds the same names and texts as toXml, but sorted by name, since QMap orders its keys.
// DisplayGraphicsScene::createItem puts them back into declaration order.
QMap<QString, QString> DisplayGraphicsObject::propertySnapshot() const
{
    QMap<QString, QString> map;
    const QMetaObject *mo = metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        if (isStoredProperty(name))
            map.insert(name, metaValueText(p, p.read(this)));
    }
    return map;
}

// The reverse of metaValueText. The value is converted and checked in full before the write, so a
// text that fails leaves the property as it was. Unknown names, read-only properties and types
// without a case below also give false.
bool DisplayGraphicsObject::setPropertyFromText(const QString &name, const QString &text)
{
    const QMetaObject *mo = metaObject();
    const int index = mo->indexOfProperty(name.toLatin1().constData());
    if (index < 0)
        return false;
    const QMetaProperty p = mo->property(index);
    if (!p.isWritable())
        return false;
    bool ok = true;
    QVariant value;
    if (p.isEnumType()) {
        // A number outside the enumeration would be loaded as the enum type.
        const int number = text.toInt(&ok);
        const QMetaEnum e = p.enumerator();
        // A flag type accepts combinations of its keys, a plain enumeration just the numbers it
        // declares: for GUI_ACTION 2 and 255 pass, 3 does not.
        ok = ok && (e.isFlag() ? e.valueToKeys(number).size() > 0 : e.valueToKey(number) != nullptr);
        value = number;
    } else {
        switch (int(p.type())) {
        case QVariant::Bool:
            ok = text == QLatin1String("true") || text == QLatin1String("false");
            value = text == QLatin1String("true");
            break;
        case QVariant::Int:
            value = text.toInt(&ok);
            break;
        case QVariant::UInt:
            value = text.toUInt(&ok);
            break;
        case QVariant::Double: {
            const double d = text.toDouble(&ok);
            ok = ok && std::isfinite(d);
            value = d;
            break;
        }
        case QVariant::Font: {
            QFont f;
            ok = f.fromString(text);
            value = f;
            break;
        }
        case QVariant::String:
            value = text;
            break;
        default:
            ok = false;
        }
    }
    if (!ok)
        return false;
    return p.write(this, value);
}

// True means that the property exists and can be written, even when the item is on no page and
// nothing was pushed. The row travels with the command for the property table.
bool DisplayGraphicsObject::setPropertyUndoable(const QString &name, const QVariant &value, int row)
{
    const int index = metaObject()->indexOfProperty(name.toLatin1().constData());
    if (index < 0 || !metaObject()->property(index).isWritable())
        return false;
    const QVariant old = property(name.toLatin1().constData());
    if (DisplayGraphicsScene *p = page())
        p->pushPropertyChange(m_itemId, name, value, old, row);
    return true;
}

// The page opens an undo macro for this and leaves it open; the next property change pushed on the
// page closes it, so flag and value are undone together.
void DisplayGraphicsObject::setVisibleFlagUndoable(bool flag)
{
    if (DisplayGraphicsScene *p = page())
        p->pushVisibleFlagChange(flag, m_isVisibleItemFalg, m_itemId);
}

void DisplayGraphicsObject::setButtonContentUndoable(const QString &content, bool isImage)
{
    if (DisplayGraphicsScene *p = page())
        p->pushButtonContentChange(this, content, isImage);
}

void DisplayGraphicsObject::setSetVariableState(int state)
{
    if (DisplayGraphicsScene *p = page())
        p->setSetVariableState(state);
}

void DisplayGraphicsObject::setPropertyDirect(const QString &name, const QVariant &value)
{
    // The name may be that of a size or border property, so a geometry change is announced for
    // every write.
    prepareGeometryChange();
    setProperty(name.toLatin1().constData(), value);
    update();
}

void DisplayGraphicsObject::setPropertyAndShowRow(const QString &name, const QVariant &value, int row)
{
    setPropertyDirect(name, value);
    emit upTableShow(row);
}

// Removes nothing by itself; whoever is connected to the signal does the work.
void DisplayGraphicsObject::removeSelf() { emit deleteItemSelfAll(); }

QString DisplayGraphicsObject::kindClassName() const { return QString::fromLatin1(metaObject()->className()); }

void DisplayGraphicsObject::copySelf()
{
    if (DisplayGraphicsScene *p = page())
        p->copySelectedItems();
}

// True just while the page renders its background in pageToBytes.
bool DisplayGraphicsObject::staticRendering() const
{
    DisplayGraphicsScene *p = page();
    return p && p->staticRenderFlag();
}

// The border lies outside the content: a 10 by 8 content at the origin with border 2 gives the
// rectangle (-2, -2) of size 14 by 12.
QRectF DisplayGraphicsObject::boundingRect() const
{
    const int b = m_borderPoint;
    return contentRect().adjusted(-b, -b, b, b);
}

void DisplayGraphicsObject::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF bounds = boundingRect();
    // A damaged file can give any size or place; what lies far beyond the LCD
    // cannot be drawn into an image, so it is not drawn at all.
    constexpr double kFarBeyond = 1 << 16;
    // Written as a negated "all is well" test so that NaN is refused too: every comparison with
    // NaN is false.
    if (!(bounds.width() > 0 && bounds.height() > 0 && bounds.width() <= kFarBeyond
          && bounds.height() <= kFarBeyond && std::abs(bounds.left()) <= kFarBeyond
          && std::abs(bounds.top()) <= kFarBeyond))
        return;
    const int w = int(std::ceil(bounds.width()));
    const int h = int(std::ceil(bounds.height()));
    const bool staticMode = staticRendering();
    const StaticPart part = staticMode ? staticPart() : StaticAll;
    if (part == StaticNothing)
        return;
    // An item drawn whole, in the same pixels as the display image's; of a large
    // item of a damaged file, which would ask for an image of gigabytes, only the
    // part the painter's device can show. That part in the device's own
    // coordinates, not the device transform's: painted inside a window, a view's
    // viewport is redirected to the window's backing store, and that offset
    // would cut the item at a vertical line.
    constexpr qint64 kLargestWhole = 1 << 20;
    const QRect full(int(bounds.left()), int(bounds.top()), w, h);
    QRect shown = full;
    // The product is taken in 64 bits, since two sides of 65536 overflow an int. An item of up to
    // 1024 by 1024 pixels is drawn whole.
    const QPaintDevice *device = qint64(w) * h > kLargestWhole ? painter->device() : nullptr;
    if (device) {
        bool invertible = false;
        const QTransform toItem = painter->combinedTransform().inverted(&invertible);
        const qreal ratio = std::max(qreal(1), device->devicePixelRatioF());
        // Maps the device area back into item coordinates and rounds it outwards, so partly
        // visible pixels at the edge are kept. A transform that cannot be inverted leaves the
        // whole item in place.
        if (invertible)
            shown &= toItem.mapRect(QRectF(0, 0, device->width() * ratio, device->height() * ratio)).toAlignedRect();
    }
    if (shown.isEmpty())
        return;
    QImage img(shown.size(), QImage::Format_ARGB32);
    // Pixels that nothing draws on stay transparent and let the items below show through.
    img.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is drawn; an image should not be read
        // while a painter is still active on it.
        QPainter p(&img);
        // Keeps item coordinates valid when just a part is drawn: with the item at 0 and the shown
        // part starting at 300, the shift is -300 and item column 300 lands in image column 0.
        p.translate(full.topLeft() - shown.topLeft());
        if (fillsWhite() || part == StaticWhiteOnly)
            p.fillRect(0, 0, w, h, Qt::white);
        if (part != StaticWhiteOnly) {
            p.setPen(QPen(Qt::black, 1));
            // A stroked rectangle covers one pixel more than its size: the right and bottom edges stay inside.
            for (int i = 0; i < m_borderPoint; ++i)
                p.drawRect(QRect(i, i, w - 1 - 2 * i, h - 1 - 2 * i));
            // The selection frame covers the outermost ring and is kept out of the rendered
            // background.
            if (isSelected() && !staticMode) {
                p.setPen(QPen(Qt::blue, 1));
                p.drawRect(QRect(0, 0, w - 1, h - 1));
            }
            if (part == StaticAll) {
                // Moves the origin inside the border, where paintContent expects its top-left
                // corner.
                p.translate(m_borderPoint, m_borderPoint);
                paintContent(&p);
            }
        }
    }
    painter->drawImage(QPointF(shown.topLeft()), img);
}

void DisplayGraphicsObject::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // Copy works on the page's whole selection, so the selection is first reduced to this item.
    if (QGraphicsScene *s = scene())
        s->clearSelection();
    setSelected(true);
    QMenu menu;
    connect(menu.addAction(tr("Copy")), &QAction::triggered, this, &DisplayGraphicsObject::copySelf);
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &DisplayGraphicsObject::deleteItemObject);
    if (DisplayGraphicsScene *p = page())
        handedPrompts(p->prompts(), "The display page").menu(&menu, event->screenPos());
}

QVariant DisplayGraphicsObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange && scene()) {
        const QPointF p = value.toPointF();
        // The returned value replaces the requested position, so 3.6 becomes 4 before the item
        // moves. Off a scene the position passes unchanged.
        return QPointF(qRound(p.x()), qRound(p.y()));
    }
    if (change == ItemSelectedHasChanged && scene() && value.toBool())
        emit itemSeleted();
    return QGraphicsObject::itemChange(change, value);
}

// Any number other than 0 and 1 aligns right. All three results centre vertically, as
// Qt::AlignCenter covers both directions.
Qt::Alignment alignmentFlags(int alignment)
{
    if (alignment == 0)
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (alignment == 1)
        return Qt::AlignCenter;
    return Qt::AlignRight | Qt::AlignVCenter;
}

