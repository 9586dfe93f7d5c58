// Offers every controller model of the catalogue; also the "Switch device type" dialog.
#pragma once

#include <QDialog>

namespace Ui {
class NewProjectDialog;
}
class PublicResource;
class UserPrompts;

class NewProjectDialog : public QDialog
{
    Q_OBJECT
public:
    // prompts: where its warnings go. resource: the catalogue of models it offers; it outlives the dialog.
    NewProjectDialog(UserPrompts &prompts, const PublicResource &resource, QWidget *parent = nullptr);
    ~NewProjectDialog() override;

    // Opened on the current model when the catalogue lists it.
    static NewProjectDialog *createSwitchDeviceDialog(UserPrompts &prompts, const PublicResource &resource,
                                                      const QString &current = QString());
    void createSaveAsDialog();

    QString getDeviceName() const { return m_deviceName; }
    QString getProjectName() const { return m_projectName; }
    QString getProjectDir() const { return m_projectDir; }
    void updateTargetPreview(const QString &model);
    bool isSwitchMode() const { return m_switchMode; }
    QStringList models() const;
    void setFields(const QString &name, const QString &dir, int modelIndex);

public slots:
    void accept() override;

private slots:
    void on_pathButton_clicked();
    void on_comboBox_currentIndexChanged(int index);

private:
    Ui::NewProjectDialog *ui;
    QString m_projectName;
    QString m_projectDir;
    QString m_deviceName;
    bool m_switchMode = false;
    UserPrompts &m_prompts;
    const PublicResource &m_resource;
};
