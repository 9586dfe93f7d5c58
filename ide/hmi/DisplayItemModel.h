// The "HMI Properties" table of one item: one row per property its kind
// shows; every read asks the item, every write is the item's undoable write.
#pragma once

#include <QPointer>
#include <QStandardItemModel>

class DisplayGraphicsObject;

class DisplayItemModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit DisplayItemModel(DisplayGraphicsObject *item);

    DisplayGraphicsObject *item() const { return m_item; }
    // The key of a row's property; empty for a row outside the kind's list.
    QString keyOfRow(int row) const;
    void refreshRow(int row);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void upTableViewX();
    void upTableViewY();

private:
    QPointer<DisplayGraphicsObject> m_item;
};

// Role 257: "QMetaEnum" for a row whose property has an enumeration type.
constexpr int enumRowRole = Qt::UserRole + 1;
