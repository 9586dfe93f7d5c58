// The dialog that creates or edits one task: its name, cyclic or interrupt, the
// cycle time and the interrupt variable. It changes nothing itself: the task
// tree reads the results after an accepted exec.
#pragma once

#include <QDialog>

namespace Ui {
class TaskConfigDialog;
}

class TaskConfig;
class TaskConfigManager;
class UserPrompts;

class TaskConfigDialog : public QDialog
{
    Q_OBJECT
public:
    // The refusals of accept and the interrupt and cycle choices go to prompts.
    TaskConfigDialog(TaskConfigManager *manager, TaskConfig *task, UserPrompts &prompts, QWidget *parent = nullptr);
    ~TaskConfigDialog() override;
    bool isNew() const { return m_task == nullptr; }
    // The whole text is a duration literal "T#..."; the length in milliseconds when asked.
    static bool parseCycleTime(const QString &text, double *milliseconds = nullptr);

    qint32 type = 1;
    QString single;
    QString interval;
    QString name;

public slots:
    void accept() override;
    void on_comboBox_currentIndexChanged(const QString &text);
    void updateTypeWidgets();
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    void warn(const QString &text);

    Ui::TaskConfigDialog *ui;
    TaskConfigManager *m_manager;
    TaskConfig *m_task;
    UserPrompts &m_prompts;
};
