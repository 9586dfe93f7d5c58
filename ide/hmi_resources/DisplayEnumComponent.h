// One enumeration under "Enumeratives": its entries, renamed and deleted from
// its menu, edited in a table of its own.
#pragma once

#include "ComponentInterfaces.h"
#include "EnumValueItem.h"

#include <QDomElement>
#include <QObject>

class EnumerateModel;
class EnumerativesRootComponent;
class HandleSubWindow;
class QMdiArea;

class DisplayEnumComponent : public QObject,
                             public ComponentBaseInterface,
                             public ForProjectTreeInterface,
                             public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    DisplayEnumComponent(EnumerativesRootComponent *root, const QString &name, QMdiArea *mdiArea,
                         QObject *parent = nullptr);
    ~DisplayEnumComponent() override;

    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &pos) override;
    int componentType() const override { return 44; }
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    void doubleClicked() override;

    QString name() const { return m_name; }
    const QList<EnumValueItem> &entries() const { return m_entries; }
    int valueAt(int row) const;
    QString descriptionAt(int row) const;
    bool setValueAt(int row, int value);
    bool setDescriptionAt(int row, const QString &text);
    bool isDuplicateValue(int value, int row) const;
    int nextFreeValue() const;
    void appendEntry();
    void insertEntry(int value, const QString &description, int row);
    void pasteEntry(const QString &text);
    void removeEntry(int row);
    EnumerateModel *tableModel() const { return m_model; }
    HandleSubWindow *subWindowHolder() const { return m_holder; }

    void saveXml(QDomElement &element) const;
    void loadXml(const QDomElement &element);
    QByteArray toBytes() const;

    void renameEnum();

public slots:
    void deleteMyself();

private:
    TreeItemWithComponent *m_treeItem = nullptr;
    QString m_name;
    HandleSubWindow *m_holder;
    EnumerativesRootComponent *m_root;
    EnumerateModel *m_model;
    QList<EnumValueItem> m_entries;
};
