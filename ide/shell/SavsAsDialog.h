// Asks for the new name and base folder of the open project.
#pragma once

#include <QDialog>

namespace Ui {
class SavsAsDialog;
}
class UserPrompts;

class SavsAsDialog : public QDialog
{
    Q_OBJECT
public:
    // prompts: where its warnings and questions go.
    explicit SavsAsDialog(UserPrompts &prompts, QWidget *parent = nullptr);
    ~SavsAsDialog() override;

    QString getProjectName() const { return m_projectName; }
    QString getBaseDirectory() const { return m_baseDir; }
    QString fullPathText() const;
    void setFields(const QString &name, const QString &baseDir);
    // The checks of accept without the dialog: empty when the location may be used.
    bool checkLocation(QString *title, QString *text, bool *existingFolder) const;

public slots:
    void accept() override;

private slots:
    void on_lineEdit_Name_editingFinished();
    void on_lineEdit_Path_editingFinished();
    void on_pushButton_clicked();
    void on_lineEdit_Name_textEdited(const QString &text);
    void on_lineEdit_Path_textEdited(const QString &text);

private:
    void initBaseDirectory();
    void updateFullPath();

    Ui::SavsAsDialog *ui;
    QString m_baseDir;
    QString m_projectName;
    UserPrompts &m_prompts;
};
