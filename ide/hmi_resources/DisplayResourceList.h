// The nodes below one resource root of the display (enumerations, image lists):
// their order, names, "display.xml" section and display-image section. A plain
// template, since the roots are QObjects; a node has name, treeItem, saveXml,
// loadXml and toBytes.
#pragma once

#include "DisplayImageRecords.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/Utils.h"

#include <QDomElement>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

template <typename Node>
class DisplayResourceList
{
public:
    const QList<Node *> &nodes() const { return m_nodes; }

    // Appended last; its item joins the root's item when the tree is built already.
    Node *append(Node *node, TreeItemWithComponent *rootItem)
    {
        m_nodes.append(node);
        if (rootItem)
            rootItem->addChild(node->treeItem());
        return node;
    }

    void remove(Node *node) { m_nodes.removeAll(node); }

    // The nodes go before the root's own tree item (each takes its item out of it).
    void deleteAll()
    {
        const QList<Node *> nodes = m_nodes;
        m_nodes.clear();
        qDeleteAll(nodes);
    }

    // The prefix with the smallest number from 0 that no node bears.
    QString newName(const QString &prefix) const
    {
        QStringList names;
        for (Node *n : m_nodes)
            names << n->name();
        for (int number = 0;; ++number) {
            const QString name = prefix + QString::number(number);
            if (!names.contains(name))
                return name;
        }
    }

    bool checkName(const QString &name, QString &message) const
    {
        for (Node *n : m_nodes) {
            if (n->name() == name) {
                message = QStringLiteral("The entered name already exists");
                return false;
            }
        }
        static const QRegularExpression rule(QStringLiteral("^[a-zA-Z_][a-zA-Z0-9_]*$"));
        if (!rule.match(name).hasMatch()) {
            message = QStringLiteral("Invalid name input!");
            return false;
        }
        return true;
    }

    void writeXml(QDomElement &parent, const QString &sectionTag, const QString &sectionName,
                  const QString &itemTag) const
    {
        QDomElement section = xmlCreateElement(parent, sectionTag);
        section.setAttribute(QStringLiteral("name"), sectionName);
        for (Node *n : m_nodes) {
            QDomElement item = xmlCreateElement(section, itemTag);
            item.setAttribute(QStringLiteral("name"), n->name());
            n->saveXml(item);
        }
    }

    // `make` builds the node of a name; it is appended before its entries are read (with
    // the node's loadXml, given args after the element).
    template <typename Make, typename... Args>
    void readXml(const QDomElement &section, const QString &itemTag, TreeItemWithComponent *rootItem, Make make,
                 Args... args)
    {
        for (QDomElement e = section.firstChildElement(itemTag); !e.isNull(); e = e.nextSiblingElement(itemTag))
            append(make(e.attribute(QStringLiteral("name"))), rootItem)->loadXml(e, args...);
    }

    QByteArray toBytes() const
    {
        QList<QByteArray> records;
        for (Node *n : m_nodes)
            records << n->toBytes();
        return DisplayImage::resourceSection(records);
    }

private:
    QList<Node *> m_nodes;
};
