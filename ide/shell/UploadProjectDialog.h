// The upload of the project archive stored on a controller: the folder page
// asks where the project goes, the question page whether to open it.
#pragma once

#include <QDialog>

class QLineEdit;
class UserPrompts;
class QStackedWidget;

class UploadProjectDialog : public QDialog
{
    Q_OBJECT
public:
    // prompts: where its warnings go and the folder chooser runs.
    UploadProjectDialog(UserPrompts &prompts, bool folderMode, const QString &projectPath, QWidget *parent = nullptr);
    QString getSavePath() const;
    QLineEdit *savePathEdit() const { return savePrjDir; }

public slots:
    void accept() override;
    void on_pushButton_selectSavePath_clicked();

private:
    QStackedWidget *pages;
    QLineEdit *savePrjDir;
    QLineEdit *projectPathEdit;
    UserPrompts &m_prompts;
};
