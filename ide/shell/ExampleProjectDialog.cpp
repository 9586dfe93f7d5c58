/*
 * Reads a folder tree from disk once, when the dialog is made, and turns it into a model: a folder
 * with a project file becomes an example, a folder without one becomes a branch that is searched
 * further. Each example item carries the path of its project file and the description read from
 * it. Selecting an example copies these to the dialog and its text pane and enables Open;
 * selecting something else disables Open again. The view needs its model before the examples are
 * loaded.
 */
#include "ExampleProjectDialog.h"

#include "foundation/XmlDocumentReader.h"
#include "ui_ExampleProjectDialog.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleFactory>

ExampleTreeStandardItem::ExampleTreeStandardItem(const QString &text, int kind) : QStandardItem(text), m_kind(kind)
{
    // Both icons are loaded when the first item is made and shared by the later ones; a root item
    // gets neither.
    static const QIcon folderIcon(QStringLiteral(":/VantrelIcon/Favorite_Folder.png"));
    static const QIcon projectIcon(QStringLiteral(":/VantrelIcon/project_info.png"));
    if (kind == Folder)
        setIcon(folderIcon);
    else if (kind == ExampleProject)
        setIcon(projectIcon);
}

ExapmleProjectTreeView::ExapmleProjectTreeView(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    // A widget does not take ownership of a style set on it, so this one is made once, shared by
    // the views and kept until the program ends. The factory gives null for a style it does not
    // know; the view then keeps its default.
    static QStyle *const treeStyle = QStyleFactory::create(QStringLiteral("windows"));
    if (treeStyle)
        setStyle(treeStyle);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ExapmleProjectTreeView::setTreeModel(QStandardItemModel *model)
{
    m_model = model;
    setModel(model);
}

// Call setTreeModel() first: the finished root is appended to that model, which then owns it and
// everything below it.
void ExapmleProjectTreeView::loadExamples(const QString &examplesRoot)
{
    m_root = new ExampleTreeStandardItem(QStringLiteral("Appliction examples"), ExampleTreeStandardItem::Root);
    setStyleSheet(QStringLiteral("QTreeView { border: 1px solid gray; }"));
    // Filled before it joins the model, so the view is told once.
    addFolderItems(examplesRoot, m_root);
    m_model->invisibleRootItem()->appendRow(m_root);
}

// Goes down depth first. With Basics/Blink/b.vantrelprj and Motor/m.vantrelprj below the folder,
// the parent gets Basics as a folder with the example Blink in it, then the example Motor. A
// folder that does not exist adds nothing.
void ExapmleProjectTreeView::addFolderItems(const QString &folder, QStandardItem *parent)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // Links are not followed (one to a parent folder never ends); names sorted, so the tree is the same every time.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        const QString subfolder = folder + QLatin1Char('/') + name;
        // A copy, because readProjectFolder() replaces its argument with the path of the project
        // file, while the folder branch below still needs the plain folder path.
        QString path = subfolder;
        QString projectName;
        QString description;
        if (readProjectFolder(path, projectName, description)) {
            // The item shows the name of the folder, not that of the project file. An example is a
            // leaf: its own subfolders are not searched.
            auto *item = new ExampleTreeStandardItem(name, ExampleTreeStandardItem::ExampleProject);
            item->setPath(path);
            item->setDescription(description);
            parent->appendRow(item);
        } else {
            auto *item = new ExampleTreeStandardItem(name, ExampleTreeStandardItem::Folder);
            item->setPath(subfolder);
            parent->appendRow(item);
            // The folder item stays in the tree even when nothing is found below it.
            addFolderItems(subfolder, item);
        }
    }
}

// True means that the folder holds a project file, not that the file could be read: if it cannot
// be opened or parsed, the example is still listed, with an empty description. On false the
// arguments are unchanged.
bool ExapmleProjectTreeView::readProjectFolder(QString &folder, QString &name, QString &description)
{
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    const QStringList files =
        dir.entryList({QStringLiteral("*.vantrelprj")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    if (files.isEmpty())
        return false;
    // The list is sorted by name, so of a.vantrelprj and b.vantrelprj the first is taken on every
    // run.
    const QString file = files.first();
    name = file;
    name.remove(QStringLiteral(".vantrelprj"));
    folder = folder + QLatin1Char('/') + file;
    description.clear();
    QFile project(folder);
    QDomDocument document;
    if (!project.open(QIODevice::ReadOnly) || !XmlDocumentReader::parse(project.readAll(), &document, nullptr))
        return true;
    // A missing element gives a null one whose text is empty, so a project without a description
    // needs no case of its own.
    const QDomElement properties = document.documentElement().firstChildElement(QStringLiteral("prjProperties"));
    if (!properties.isNull())
        description = properties.firstChildElement(QStringLiteral("projectDescribe")).text();
    return true;
}

QString ExampleProjectDialog::examplesFolder(const QString &programDir)
{
    return programDir + QStringLiteral("/cfg/Templates");
}

ExampleProjectDialog::ExampleProjectDialog(QWidget *parent, const QString &examplesRoot)
    : QDialog(parent), ui(new Ui::ExampleProjectDialog), m_model(nullptr)
{
    ui->setupUi(this);
    connect(ui->pushButton_Open, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pushButton_Close, &QPushButton::clicked, this, &QDialog::reject);
    // Description links are shown, never followed.
    ui->textBrowser->setOpenLinks(false);
    ui->textBrowser->setOpenExternalLinks(false);
    m_model = new QStandardItemModel(ui->treeView);
    ui->treeView->setTreeModel(m_model);
    ui->treeView->loadExamples(examplesRoot);
    // Connected only now because setModel() gives the view a new selection model; a connection
    // made to an earlier one would not see these selections.
    connect(ui->treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExampleProjectDialog::onSelectionChanged);
    ui->pushButton_Open->setEnabled(false);
}

ExampleProjectDialog::~ExampleProjectDialog() { delete ui; }

ExapmleProjectTreeView *ExampleProjectDialog::treeView() const { return ui->treeView; }

void ExampleProjectDialog::onSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    // Nothing newly selected, only something deselected: the example shown last and the state of
    // Open stay as they are.
    if (selected.isEmpty())
        return;
    ui->textBrowser->clear();
    ui->pushButton_Open->setEnabled(false);
    QModelIndex current = ui->treeView->selectionModel()->currentIndex();
    if (!selected.contains(current)) // selected before it became current
        current = selected.indexes().value(0);
    auto *item = current.isValid() ? dynamic_cast<ExampleTreeStandardItem *>(m_model->itemFromIndex(current)) : nullptr;
    if (!item || item->getItemType() != ExampleTreeStandardItem::ExampleProject)
        return;
    // Set for examples only. After a folder is selected the path still names the earlier example,
    // so read it only once the dialog was accepted.
    m_projectPath = item->getPath();
    ui->textBrowser->setText(item->getDescription());
    ui->pushButton_Open->setEnabled(true);
}
