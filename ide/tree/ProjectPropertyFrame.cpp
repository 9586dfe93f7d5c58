/*
 * Shows the project's properties, lets the user edit the description, and models the pin rows for
 * a table view. The frame copies the manager's texts into the form once, on construction; after
 * that the description flows back to the manager on text changes and again when editing ends. The
 * model keeps its own copy of the rows, which setProperties replaces as a whole. PropertiesInfo
 * passes its lookups on to a catalogue it holds by reference, so the catalogue must outlive it.
 */
#include "ProjectPropertyFrame.h"

#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "ProjectManager.h"
#include "ui_ProjectPropertyFrame.h"

ProjectPropertyFrame::ProjectPropertyFrame(ProjectManager *manager, QWidget *parent)
    : QFrame(parent), ui(new Ui::ProjectPropertyFrame), m_manager(manager)
{
    // setupUi connects the on_<widget>_<signal> slots by name, so renaming a widget or a slot
    // silently cuts the link. Filling the description below therefore already runs the textChanged
    // slot, which writes the same text back.
    ui->setupUi(this);
    ui->pushButton->setText(tr("Edit description"));
    if (!manager)
        return;
    ui->lineEdit_projectType->setText(manager->projectKind());
    ui->lineEdit_createAbout->setText(manager->createInfo());
    ui->lineEdit_lastEditAbout->setText(manager->editInfo());
    ui->textEdit_projDescription->setPlainText(manager->projectDescription());
}

ProjectPropertyFrame::~ProjectPropertyFrame() { delete ui; }

void ProjectPropertyFrame::on_pushButton_clicked()
{
    // The button's caption is the editing state; there is no separate flag. The constructor sets
    // the same translated text, so the first click starts editing.
    if (ui->pushButton->text() == tr("Edit description")) {
        ui->pushButton->setText(tr("End editting"));
        ui->textEdit_projDescription->setEnabled(true);
        ui->textEdit_projDescription->setFocus();
        ui->textEdit_projDescription->setStyleSheet(QStringLiteral("QTextEdit{background-color:white;}"));
    } else {
        ui->pushButton->setText(tr("Edit description"));
        ui->textEdit_projDescription->setEnabled(false);
        ui->textEdit_projDescription->setStyleSheet(QStringLiteral("QTextEdit{background-color:transparent;}"));
        if (m_manager)
            m_manager->setProjectDescription(ui->textEdit_projDescription->toPlainText());
    }
}

void ProjectPropertyFrame::on_textEdit_projDescription_textChanged()
{
    if (m_manager)
        m_manager->setProjectDescription(ui->textEdit_projDescription->toPlainText());
}

PropertiesTableViewModel::PropertiesTableViewModel(const QList<PropertyRow> &rows, const QString &classTitle,
                                                   QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows), m_classTitle(classTitle)
{
}

int PropertiesTableViewModel::rowCount(const QModelIndex &) const { return m_rows.size(); }

int PropertiesTableViewModel::columnCount(const QModelIndex &) const { return 4; }

QVariant PropertiesTableViewModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a reset with fewer rows gets an empty value instead of reading
    // past the list.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() < 0 || index.column() > 3)
        return QVariant();
    const PropertyRow &row = m_rows.at(index.row());
    if (role == Qt::ToolTipRole)
        return index.column() == 3 ? QVariant(row.description) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0: return row.name;
    case 1: return row.varClass;
    case 2: return row.type;
    default: return row.description;
    }
}

QVariant PropertiesTableViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("Name");
    // The title of the second column comes from whoever creates the model; the other three are
    // fixed.
    case 1: return m_classTitle;
    case 2: return tr("DataType");
    case 3: return tr("Describe");
    }
    return QVariant();
}

void PropertiesTableViewModel::setProperties(const QList<PropertyRow> &rows)
{
    // The rows must change between begin and end, so that views drop their old indexes and read
    // the row count again.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// The catalogue answers an unknown block with an empty description.
BlockDescription PropertiesInfo::blockDescription(const QString &name) const
{
    return m_catalogue.blockDescription(name);
}

QString PropertiesInfo::pinToolTip(const QString &blockName, const QString &pinName) const
{
    return m_catalogue.pinToolTip(blockName, pinName);
}
