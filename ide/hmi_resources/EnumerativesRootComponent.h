// The "Enumeratives" root: every enumeration of the display, in the order
// variable items refer to them.
#pragma once

#include "core/ComponentInterfaces.h"
#include "DisplayEnumComponent.h"
#include "DisplayResourceList.h"

#include <QDomElement>
#include <QObject>

class DisplayResourceHost;

// QObject has to stay the first base class, as moc requires with multiple inheritance.
class EnumerativesRootComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    explicit EnumerativesRootComponent(DisplayResourceHost *host, QObject *parent = nullptr);
    ~EnumerativesRootComponent() override;

    DisplayResourceHost *host() const { return m_host; }

    // Creates the item on the first call and returns the same one afterwards; the destructor
    // deletes it.
    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &pos) override;
    int componentType() const override { return 42; }

    DisplayEnumComponent *addNewEnum();
    QString newEnumName() const;
    bool checkName(const QString &name, QString &message) const;
    void removeEnum(DisplayEnumComponent *enumeration);
    // Pairs of an enumeration's name and its description at index 0, in list order.
    QList<QPair<QString, QString>> enumerations() const;
    // A reference, not a copy: a loop over it must not call removeEnum() on the way.
    const QList<DisplayEnumComponent *> &enums() const { return m_enums.nodes(); }

    void writeXml(QDomElement &parent) const;
    // notes: given the values that do not read.
    void readXml(const QDomElement &element, PartlyReadFile *notes = nullptr);
    QByteArray toBytes() const;

private:
    TreeItemWithComponent *m_treeItem = nullptr;
    // Used for prompts and handed to new nodes; the destructor does not delete it.
    DisplayResourceHost *m_host;
    DisplayResourceList<DisplayEnumComponent> m_enums;
};
