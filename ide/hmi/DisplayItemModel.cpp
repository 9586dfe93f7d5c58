/*
 * Feeds a two-column property table straight from a graphics item, without storing the property
 * values itself. A read turns the row into a property id, the id into a key and the key into a Qt
 * property read from the item; an edit goes the other way through the item's undoable write. Moves
 * of the item come back as dataChanged signals. The item is held by a guarded pointer, so once it
 * is deleted reads give empty values and writes are refused.
 */
#include "DisplayItemModel.h"

#include "DisplayGraphicsObject.h"
#include "DisplayPropertyTable.h"
#include "foundation/SharedTables.h"

#include <QColor>
#include <QMetaProperty>

DisplayItemModel::DisplayItemModel(DisplayGraphicsObject *item) : m_item(item)
{
    setRowCount(item->propertyList().size());
    setColumnCount(2);
    setHorizontalHeaderItem(0, new QStandardItem(tr("Property")));
    setHorizontalHeaderItem(1, new QStandardItem(tr("Value")));
    connect(item, &QGraphicsObject::xChanged, this, &DisplayItemModel::upTableViewX);
    connect(item, &QGraphicsObject::yChanged, this, &DisplayItemModel::upTableViewY);
}

QString DisplayItemModel::keyOfRow(int row) const
{
    return m_item ? propertyKeyOfId(m_item->propertyAt(row)) : QString();
}

void DisplayItemModel::refreshRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 1), index(row, 1), {Qt::DisplayRole, Qt::EditRole});
}

// The rows are fixed numbers: a kind's property list has to keep x in row 1 and y in row 2, or a
// move repaints the wrong rows.
void DisplayItemModel::upTableViewX() { emit dataChanged(index(1, 0), index(1, 1)); }
void DisplayItemModel::upTableViewY() { emit dataChanged(index(2, 0), index(2, 1)); }

QVariant DisplayItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_item)
        return QVariant();
    const QString key = keyOfRow(index.row());
    const QString label = propertyLabelByKey.value(key, key);
    const int propIndex = m_item->metaObject()->indexOfProperty(key.toLatin1().constData());
    const QMetaProperty prop = propIndex >= 0 ? m_item->metaObject()->property(propIndex) : QMetaProperty();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (index.column() == 0)
            return label;
        if (propIndex < 0)
            return QVariant();
        const QVariant value = prop.read(m_item);
        if (prop.isEnumType()) {
            const QMetaEnum e = prop.enumerator();
            if (role == Qt::DisplayRole)
                return QString::fromLatin1(e.valueToKey(value.toInt()));
            // The edit value of an enumeration carries its key and number in one string: key
            // "mode" with value 2 gives "QMetaEnummode2". Whatever edits the cell has to split it
            // in that form.
            return QStringLiteral("QMetaEnum") + key + QString::number(value.toInt());
        }
        return value;
    }
    case Qt::BackgroundRole:
        return QColor(index.row() % 2 == 0 ? Qt::lightGray : Qt::white);
    case Qt::ForegroundRole:
        if (m_item->propertyAt(index.row()) == PropDataType)
            return QColor(Qt::lightGray);
        return QStandardItemModel::data(index, role);
    case enumRowRole:
        if (propIndex >= 0 && prop.isEnumType())
            return QStringLiteral("QMetaEnum");
        return QVariant();
    default:
        return QStandardItemModel::data(index, role);
    }
}

bool DisplayItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_item || !index.isValid() || index.column() != 1 || role != Qt::EditRole)
        return false;
    return m_item->setPropertyUndoable(keyOfRow(index.row()), value, index.row());
}

Qt::ItemFlags DisplayItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0 || !m_item)
        return base;
    const int id = m_item->propertyAt(index.row());
    if (id == PropDataType || index.row() == 0)
        return base;
    // Write access of a kind 2 item depends on its current data type, so this cell turns read-only
    // for the date and time types. An unknown type name counts as 0.
    if (id == PropWrAccess && m_item->itemType() == 2) {
        const int type = varTypeNameIndexes.value(m_item->property("dataType").toString(), 0);
        if (type == VAR_TYPE_DATE || type == VAR_TYPE_TOD || type == VAR_TYPE_DT)
            return base;
    }
    return base | Qt::ItemIsEditable;
}
