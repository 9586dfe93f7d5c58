// The entries of one string list as a two-column table: the string and its
// visibility variable; editable only while the edit dialog is in use.
#pragma once

#include <QAbstractTableModel>

class DisplayStringListComponent;

class StringListTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit StringListTableModel(DisplayStringListComponent *list);

    bool isEditable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    DisplayStringListComponent *list() const { return m_list; }
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void appendStr();
    void deleteStrItem(int row);

private:
    bool m_editable = false;
    DisplayStringListComponent *m_list;
};
