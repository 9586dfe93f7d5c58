// The example projects browser: the folders below the example folder as a tree,
// each folder holding a project file shown as an example with its description;
// hands back the chosen project file. Reads only.
#pragma once

#include <QDialog>
#include <QStandardItem>
#include <QTreeView>

namespace Ui {
class ExampleProjectDialog;
}
class QItemSelection;
class QStandardItemModel;

class ExampleTreeStandardItem : public QStandardItem
{
public:
    enum Kind { Root = 1, Folder = 2, ExampleProject = 3 };
    ExampleTreeStandardItem(const QString &text, int kind);
    int getItemType() const { return m_kind; }
    QString getPath() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QString getDescription() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }

private:
    int m_kind;
    QString m_path;
    QString m_description;
};

class ExapmleProjectTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ExapmleProjectTreeView(QWidget *parent = nullptr);
    void setTreeModel(QStandardItemModel *model);
    void loadExamples(const QString &examplesRoot);
    void addFolderItems(const QString &folder, QStandardItem *parent);
    // The first project file of the folder: path (in the folder argument), name and description.
    static bool readProjectFolder(QString &folder, QString &name, QString &description);
    ExampleTreeStandardItem *rootItem() const { return m_root; }

private:
    QStandardItemModel *m_model = nullptr;
    ExampleTreeStandardItem *m_root = nullptr;
};

class ExampleProjectDialog : public QDialog
{
    Q_OBJECT
public:
    // examplesRoot: the folder of the examples, examplesFolder() of the program folder for the IDE's own.
    explicit ExampleProjectDialog(QWidget *parent, const QString &examplesRoot);
    static QString examplesFolder(const QString &programDir);
    ~ExampleProjectDialog() override;
    QString getProjectPath() const { return m_projectPath; }
    // For scripted use: the project file chosen as a selection in the tree chooses it.
    void setProjectPath(const QString &path) { m_projectPath = path; }
    ExapmleProjectTreeView *treeView() const;

public slots:
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

private:
    Ui::ExampleProjectDialog *ui;
    QStandardItemModel *m_model;
    QString m_projectPath;
};
