/*
 * Shows the running software version with its build stamp above a two-column table of matching
 * software and firmware versions. The widget holds the loaded VersionTable; VersionControlModel
 * keeps no copy and fetches each cell through the widget's index accessors. The widget is thus
 * both the parent of the model and its source of data.
 */
#include "VersionInfoAbout.h"

#include "foundation/Utils.h"

#include <QFile>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

VersionInfoAbout::VersionInfoAbout(QWidget *parent, const QString &tableFile)
    : QWidget(parent), m_label(new QLabel(this)), m_view(new QTableView(this))
{
    setWindowTitle(tr("Version"));
    setStyleSheet(QString());
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *current = new QLabel(tr("Current version:"), this);
    current->setObjectName(QStringLiteral("label_2"));
    QFont bold = current->font();
    bold.setBold(true);
    current->setFont(bold);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setMinimumHeight(50);
    row->addWidget(current);
    row->addWidget(m_label, 1);
    layout->addLayout(row);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto *caption = new QLabel(tr("Version Comparsion Table:"), this);
    caption->setObjectName(QStringLiteral("label_3"));
    caption->setFont(bold);
    layout->addWidget(caption);
    m_view->setObjectName(QStringLiteral("tableView"));
    layout->addWidget(m_view);

    // The model sends no reset signal of its own, so the table is filled before the view gets the
    // model and first counts the rows.
    loadVersionTable(tableFile);
    m_label->setText(productTitle() + getSoftwareVersion() + buildStampText());

    m_view->setModel(new VersionControlModel(this));
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setStyleSheet(QStringLiteral("QTableView{background: transparent;border:1px solid black}"));
    m_view->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section{background: transparent;border:1px solid black}"));
    m_view->verticalHeader()->hide();
}

// The preprocessor puts in the date and time at which this source file is compiled. A build that
// recompiles only other files therefore leaves the stamp unchanged.
QString VersionInfoAbout::buildStampText()
{
    return QStringLiteral("(") + QStringLiteral(__DATE__) + QStringLiteral(" at:") + QStringLiteral(__TIME__)
           + QStringLiteral(")");
}

void VersionInfoAbout::loadVersionTable(const QString &path) { m_table.load(path); }

// The index is a table row from 0 to versionCount() - 1. Outside that range the result is an empty
// string: with three entries, both -1 and 3 give one.
QString VersionInfoAbout::hostVersionAt(int index) const
{
    return index >= 0 && index < m_table.entries().size() ? m_table.entries().at(index).hostVersion : QString();
}

QString VersionInfoAbout::firmwareVersionAt(int index) const
{
    return index >= 0 && index < m_table.entries().size() ? m_table.entries().at(index).firmwareVersion : QString();
}

// The parent doubles as the data source. With no parent, or one that is not a VersionInfoAbout,
// the cast gives null and the model stays empty.
VersionControlModel::VersionControlModel(QObject *parent)
    : QAbstractTableModel(parent), m_about(qobject_cast<VersionInfoAbout *>(parent))
{
}

int VersionControlModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no rows below them.
    return parent.isValid() || !m_about ? 0 : m_about->versionCount();
}

int VersionControlModel::columnCount(const QModelIndex &) const { return 2; }

QVariant VersionControlModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !m_about)
        return QVariant();
    return index.column() == 0 ? m_about->hostVersionAt(index.row()) : m_about->firmwareVersionAt(index.row());
}

QVariant VersionControlModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // An invalid QVariant leaves the other roles, such as font and alignment, to the view's
    // defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Software");
    if (section == 1)
        return tr("Firmware");
    return QVariant();
}
