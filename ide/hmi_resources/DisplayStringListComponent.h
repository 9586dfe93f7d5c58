// One string list: the strings of one string-list item, each with its own
// visibility condition, under "String Lists".
#pragma once

#include "core/ComponentInterfaces.h"
#include "StringListSnapshot.h"

#include <QDomElement>
#include <QObject>

class PartlyReadFile;

class DisplayResourceHost;
class VarCsvToMap;
class HandleSubWindow;
class StringListItemDelegate;
class StringListRootComponent;
class StringListTableModel;

// Deletes its model, delegate, window holder and tree item itself, in an order that matters; the
// root and the host are used but not deleted.
class DisplayStringListComponent : public QObject,
                                   public ComponentBaseInterface,
                                   public ForProjectTreeInterface,
                                   public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    DisplayStringListComponent(StringListRootComponent *root, const QString &name, DisplayResourceHost *host,
                               QObject *parent = nullptr);
    ~DisplayStringListComponent() override;

    int componentType() const override { return 48; }
    TreeItemWithComponent *treeItem() override;
    void doubleClicked() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;

    QString name() const { return m_name; }
    DisplayResourceHost *host() const { return m_host; }
    int fontType() const { return m_fontType; }
    // Takes any number, but the image is drawn at 16 pixels for 16 and at 8 for the rest. It tells
    // no view about the change.
    void setFontType(int type) { m_fontType = type; }
    QString stringAt(int index) const;
    QString variableAt(int index) const;
    bool isVisibleAt(int index) const;
    QString firstString() const;
    bool setStringAt(int index, const QString &text);
    bool setVariableAt(int index, const QString &text);
    void setVisibleFlagAt(bool flag, int index);
    void removeEntryAt(int index);
    // Without an argument it adds an entry with the default values of StringListEntry.
    void appendEntry(const StringListEntry &entry = StringListEntry());
    // A reference to the live list: copy it before changing entries if the old state is still
    // needed.
    const QList<StringListEntry> &entries() const { return m_entries; }
    // Replaces the entries without a model reset, unlike copyEntriesFrom(), so a caller with open
    // views has to take care of that itself.
    void setEntries(const QList<StringListEntry> &entries) { m_entries = entries; }
    QStringList strings() const;
    void copyEntriesFrom(const DisplayStringListComponent *other);
    // Copies name, font type, entries and position in the root, so it stays as taken when the list
    // changes later.
    StringListSnapshot snapshot() const;

    void openEditDialog();
    StringListTableModel *tableModel() const { return m_model; }
    StringListItemDelegate *itemDelegate() const { return m_delegate; }
    HandleSubWindow *subWindowHolder() const { return m_holder; }

    void writeXml(QDomElement &element) const;
    // notes: given the values that do not read.
    void readXml(const QDomElement &element, PartlyReadFile *notes = nullptr);
    // The list's record in the display image.
    QByteArray toBytes() const;

private:
    // Null until the first call of treeItem().
    TreeItemWithComponent *m_treeItem = nullptr;
    StringListRootComponent *m_root;
    DisplayResourceHost *m_host;
    StringListTableModel *m_model;
    StringListItemDelegate *m_delegate;
    QString m_name;
    // Declared after the host and the name because members are initialised in this order and the
    // holder is given this object while it is being built.
    HandleSubWindow *m_holder;
    QList<StringListEntry> m_entries;
    // Stays 8 when the XML has no "fontType" element.
    int m_fontType = 8;
};

// Null when the entry has no text.
QImage stringListEntryImage(const StringListEntry &entry, int pixelSize);
QByteArray stringListEntryBitmap(const QImage &image);
// compiled: the variables an entry's visibility binds to.
QByteArray stringListEntryToBytes(const StringListEntry &entry, int fontType, const VarCsvToMap *compiled);
