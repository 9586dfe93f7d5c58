// The editor of the project node: type, creation and last-edit texts, and the
// project description, which goes straight into the project manager.
#pragma once

#include <QAbstractTableModel>
#include <QFrame>
#include <QPointer>

#include "project/BlockDescription.h"

namespace Ui {
class ProjectPropertyFrame;
}
class ProjectManager;
class PouInterfaceStore;

class ProjectPropertyFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ProjectPropertyFrame(ProjectManager *manager, QWidget *parent = nullptr);
    ~ProjectPropertyFrame() override;
    Ui::ProjectPropertyFrame *form() const { return ui; }

private slots:
    void on_pushButton_clicked();
    void on_textEdit_projDescription_textChanged();

private:
    Ui::ProjectPropertyFrame *ui;
    QPointer<ProjectManager> m_manager;
};

struct PropertyRow
{
    QString name;
    QString varClass;
    QString type;
    QString description;
};

// One row per pin of the element selected in the library tree.
class PropertiesTableViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    PropertiesTableViewModel(const QList<PropertyRow> &rows, const QString &classTitle, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void setProperties(const QList<PropertyRow> &rows);

private:
    QList<PropertyRow> m_rows;
    QString m_classTitle;
};

// Looks a block up in the block catalogue it is given.
class PropertiesInfo : public QObject
{
    Q_OBJECT
public:
    explicit PropertiesInfo(PouInterfaceStore &catalogue, QObject *parent = nullptr)
        : QObject(parent), m_catalogue(catalogue)
    {
    }
    BlockDescription blockDescription(const QString &name) const;
    QString pinToolTip(const QString &blockName, const QString &pinName) const;

private:
    PouInterfaceStore &m_catalogue;
};
