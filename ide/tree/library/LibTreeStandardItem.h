// The item of the library and favourites trees: a block or a folder, with the
// name the editors know a block by (the drag payload) beside its display name.
#pragma once

#include <QStandardItem>
#include <QMetaType>
#include <QString>

// An instruction is a contact or coil of the ladder's catalogue.
enum LibTreeItemKind { Block = 0, Folder = 1, SpecialFolder = 2, UserLibrary = 3, Instruction = 4 };

// What the library tree file says about one standard name.
struct LibTreeItemInfo
{
    QString standardName;
    QString name;
    QString description;
};

class LibTreeStandardItem : public QStandardItem
{
public:
    // The block record the item was made from.
    static constexpr int RecordRole = Qt::UserRole + 1;
    // An instruction's drag, as its catalogue entry makes it: the format and the data.
    static constexpr int DragFormatRole = Qt::UserRole + 2;
    static constexpr int DragDataRole = Qt::UserRole + 3;

    LibTreeStandardItem() = default;
    explicit LibTreeStandardItem(const QString &text) : QStandardItem(text), m_name(text) { }

    QStandardItem *clone() const override;

    bool isFolder() const { return m_isFolder; }
    void setIsFolder(bool folder) { m_isFolder = folder; }
    LibTreeItemKind kind() const { return m_kind; }
    void setKind(LibTreeItemKind kind) { m_kind = kind; }
    QString name() const { return m_name; }
    // Also the item's text.
    void setName(const QString &name);
    QString standardName() const { return m_standardName; }
    void setStandardName(const QString &name) { m_standardName = name; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString folderDescription() const { return m_folderDescription; }
    void setFolderDescription(const QString &description) { m_folderDescription = description; }
    bool isFixed() const { return m_isFixed; }
    void setIsFixed(bool fixed) { m_isFixed = fixed; }

    // The item and its whole subtree, every field kept.
    LibTreeStandardItem *cloneTree() const;

private:
    bool m_isFolder = false;
    LibTreeItemKind m_kind = Block;
    QString m_name;
    QString m_standardName;
    QString m_description;
    QString m_folderDescription;
    bool m_isFixed = false;
};

// The library item behind a standard item, or none.
LibTreeStandardItem *libTreeItem(QStandardItem *item);

Q_DECLARE_METATYPE(QStandardItem *)
Q_DECLARE_METATYPE(LibTreeStandardItem *)
