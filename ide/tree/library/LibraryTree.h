// The library pane's tree: standard functions, standard-library blocks and the
// linked user libraries, in the folders of the library tree file; blocks are
// dragged from it into the ladder and CFC editors.
#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTreeView>

#include "LibTreeStandardItem.h"
#include "project/LibraryRecords.h"
#include "LibraryTreeFile.h"

#include "LibraryTreeModel.h"

class LdContactDefineManager;
class UserPrompts;

class LibraryTree : public QTreeView
{
    Q_OBJECT
public:
    explicit LibraryTree(QWidget *parent = nullptr);

    LibraryTreeModel *libraryModel() const { return m_model; }
    QString iconPrefix() const { return m_iconPrefix; }
    QString imageFolder() const { return m_imageFolder; }
    // Where block pictures are looked for first (the application folder's by default).
    void setImageFolder(const QString &folder) { m_imageFolder = folder; }
    // What the tree asks of the user and runs its menu; its owner hands them.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }

    // The tree file's folders, then the folder of the ladder's contacts and coils.
    void loadLibraryTree(const QString &path);
    // A top-level folder "Contacts and coils" with the catalogue's entries in file order;
    // nothing for an empty catalogue.
    void addInstructions(const LdContactDefineManager &catalogue);
    // On return the lists hold only the records that were placed, in order.
    void loadStandardFunctions(QList<IECStandardFuncPara> &functions);
    void addBlockItems(QList<FuncBlockPara> &blocks);
    // False when a folder of that name exists, ask is set and the user answers No.
    bool addImportedLibrary(const QString &name, const QList<FuncBlockPara> &blocks, bool ask);
    void removeLibraryItems(const QString &libraryName, const QStringList &blockNames);
    // The last top-level item of that text, none when there is none.
    LibTreeStandardItem *topFolder(const QString &name) const;
    // The folder of the tree file in which that standard name is placed, none when it is not.
    LibTreeStandardItem *folderOf(const QString &standardName) const;
    // The icon file a block of that name gets.
    QString blockIconPath(const QString &name, bool isFunctionBlock) const;

signals:
    void showSelectFuncItemProperty(QStandardItem *item);
    void addToFavorites(LibTreeStandardItem *item);
    void loadFavoritesTree(LibTreeStandardItem *item);
    void showFolderProperty(QString FolderName, QString folderProperty);

public slots:
    void setExpandIcon(const QModelIndex &index);
    void setCollapseIcon(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // A block dragged to an editor: through the prompts; the library keeps it whatever the drop does.
    void startDrag(Qt::DropActions supportedActions) override;

private:
    LibTreeStandardItem *newBlockItem(const QString &standardName, bool isFunctionBlock, const QVariant &record);
    LibTreeStandardItem *folderItem(int index) const;

    const QString m_iconPrefix = QStringLiteral(":/LibraryIcon/");
    QString m_imageFolder;
    UserPrompts *m_prompts = nullptr;
    LibraryTreeModel *m_model;
    LibraryTreeFile m_file;
    QVector<LibTreeStandardItem *> m_folders; // the tree file's folders, by index
};
