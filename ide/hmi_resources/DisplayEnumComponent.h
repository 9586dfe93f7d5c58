// One enumeration under "Enumeratives": its entries, renamed and deleted from
// its menu, edited in a table of its own.
#pragma once

#include "DisplayResourceComponent.h"
#include "EnumValueItem.h"

#include <QDomElement>
#include <QObject>

class PartlyReadFile;

class EnumerateModel;
class EnumerativesRootComponent;
class DisplayEnumComponent : public DisplayResourceComponent
{
    Q_OBJECT
public:
    // The model is created before m_entries is constructed, following the member order below, so
    // its constructor must not read the entries.
    DisplayEnumComponent(EnumerativesRootComponent *root, const QString &name, DisplayResourceHost *host,
                         QObject *parent = nullptr);
    ~DisplayEnumComponent() override;

    // The component's own type. Its tree row is created with type 42, so the two numbers are not
    // interchangeable.
    int componentType() const override { return 44; }
    QWidget *createSubWindowWidget(QWidget *parent) override;

    const QList<EnumValueItem> &entries() const { return m_entries; }
    int valueAt(int row) const;
    QString descriptionAt(int row) const;
    bool setValueAt(int row, int value);
    bool setDescriptionAt(int row, const QString &text);
    // row is the entry being edited, which may keep its own value; -1 compares against the whole
    // list.
    bool isDuplicateValue(int value, int row) const;
    int nextFreeValue() const;
    void appendEntry();
    void insertEntry(int value, const QString &description, int row);
    void pasteEntry(const QString &text);
    void removeEntry(int row);
    EnumerateModel *tableModel() const { return m_model; }

    void saveXml(QDomElement &element) const;
    // notes: given the values that do not read as numbers.
    void loadXml(const QDomElement &element, PartlyReadFile *notes = nullptr);
    QByteArray toBytes() const;

    void renameEnum() { rename(); }

protected:
    bool checkName(const QString &name, QString &message) const override;
    void leaveRoot() override;

private:
    // Not owned. It is used for name checks and on deletion, so it must still exist then.
    EnumerativesRootComponent *m_root;
    // Owned, and deleted by the destructor once the window is closed.
    EnumerateModel *m_model;
    QList<EnumValueItem> m_entries;
};
