// The new-project wizard: name, folder, controller series and model on the
// first page; the chosen model and its expansion modules on the second.
// Its members are the form's slots, one per field, and the scripted steps that
// take them as a user would; the models and tables are classes of their own.
// Both pages feed one validation of one set of choices, so it stays whole.
#pragma once

#include "foundation/DeviceCatalogue.h"

#include <QDialog>
#include <QMap>

namespace Ui {
class CreateNewProjectDialog;
}
class CreateNewProjectMasterModel;
class CreateNewProjectExtendModel;

class PublicResource;
class UserPrompts;

class CreateNewProjectDialog : public QDialog
{
    Q_OBJECT
public:
    // prompts: where its warnings go. resource: the catalogue of models and modules it offers;
    // it outlives the dialog.
    CreateNewProjectDialog(UserPrompts &prompts, const PublicResource &resource, QWidget *parent = nullptr);
    ~CreateNewProjectDialog() override;

    QString getProjectName() const { return m_projectName; }
    QString getProjectDir() const { return m_projectDir; }
    QString getDeviceName() const { return m_deviceName; }
    QStringList getExtensions() const;

    // Scripted steps, as the user would take them.
    void setProjectFields(const QString &name, const QString &dir);
    bool chooseSeries(const QString &key);
    bool chooseModel(int row);
    // The series and row of the model of that name, as the user clicks them; false when none has it.
    bool chooseModelNamed(const QString &model);
    // The expansion module of that name from the catalogue; false when it offers none.
    bool addExtensionNamed(const QString &name);
    bool nextPage();
    bool addExtension(int catalogueRow);
    // Clicks on a row of the catalogue or of the chosen modules, and the two buttons.
    void clickCatalogueRow(int row);
    void clickChosenRow(int row);
    void pressAdd();
    void pressDelete();
    bool isAddEnabled() const;
    bool isDeleteEnabled() const;
    void editName(const QString &text);
    int currentPage() const;
    bool isNextEnabled() const;
    bool isOkEnabled() const;
    bool isExtensionGroupShown() const;

private slots:
    void on_radioButton_NOXA_1_clicked(bool on);
    void on_radioButton_NOXA_2_clicked(bool on);
    void on_radioButton_NOXA_3_clicked(bool on);
    void on_tableView_clicked(const QModelIndex &index);
    void on_lineEdit_ProjectName_editingFinished();
    void on_lineEdit_ProjectDir_editingFinished();
    void on_pushButton_SelectPath_clicked();
    void on_pushButton_NextPage_clicked();
    void on_pushButton_PreviousPage_clicked();
    void on_stackedWidget_currentChanged(int index);
    void on_lineEdit_ProjectName_textEdited(const QString &text);
    void on_lineEdit_ProjectDir_textEdited(const QString &text);
    void on_tableView_Extensions_clicked(const QModelIndex &index);
    void on_tableView_selectExtensions_clicked(const QModelIndex &index);
    void on_pushButton_addExtend_clicked();
    void on_pushButton_deleteExtend_clicked();

private:
    void selectSeries(const QString &key);
    bool isComplete() const;
    void enableNextWhenComplete();
    bool validate();
    void showModelPicture();
    void refreshExtensionButtons();

    Ui::CreateNewProjectDialog *ui;
    CreateNewProjectMasterModel *m_master;
    CreateNewProjectExtendModel *m_catalogue;
    CreateNewProjectExtendModel *m_chosen;
    QMap<QString, QList<DeviceModelInfo>> m_series;
    QString m_projectName;
    QString m_projectDir;
    QString m_deviceName;
    QString m_seriesKey;
    int m_selectedRow = -1;
    DeviceModelInfo m_current;
    UserPrompts &m_prompts;
    const PublicResource &m_resource;
};
