/*
 * Edits the name, type and timing of a new or existing task. The type chosen in the combo box
 * decides which inputs are enabled, and accept() checks the entries before it closes the dialog.
 * The results stay in the dialog's own fields and the task is not changed here, so the caller
 * reads them after acceptance.
 */
#include "TaskConfigDialog.h"

#include "CycleTimeDialog.h"
#include "InterruptVarDialog.h"
#include "project/TaskConfig.h"
#include "project/TaskConfigManager.h"
#include "foundation/UserPrompts.h"
#include "ui_TaskConfigDialog.h"

#include <QRegularExpression>

// Units must come in the order d, h, m, s, ms, us, each at most once, and only us may have a
// fraction. T#1m30s gives 60000 + 30 * 1000 = 90000, while T#1.5ms does not match. A bare T#
// matches with a total of 0, so callers must check the range themselves.
bool TaskConfigDialog::parseCycleTime(const QString &text, double *milliseconds)
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\AT#(?:(\\d+)d)?(?:(\\d+)h)?(?:(\\d+)m)?(?:(\\d+)s)?(?:(\\d+)ms)?(?:(\\d+(\\.\\d+)?)us)?\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    if (milliseconds) {
        const double factors[] = {86400000.0, 3600000.0, 60000.0, 1000.0, 1.0, 0.001};
        double total = 0;
        // Groups 1 to 6 line up with the factors; a unit left out captures an empty string and
        // counts as 0.
        for (int i = 0; i < 6; ++i)
            total += match.captured(i + 1).toDouble() * factors[i];
        *milliseconds = total;
    }
    return true;
}

TaskConfigDialog::TaskConfigDialog(TaskConfigManager *manager, TaskConfig *task, UserPrompts &prompts,
                                   QWidget *parent)
    : QDialog(parent), ui(new Ui::TaskConfigDialog), m_manager(manager), m_task(task), m_prompts(prompts)
{
    ui->setupUi(this);
    if (!m_task) {
        setWindowTitle(tr("New task"));
        ui->lineEdit_3->setText(QStringLiteral("T#20ms"));
    } else {
        setWindowTitle(tr("Edit task \"%1\" properties").arg(m_task->name()));
        ui->lineEdit->setText(m_task->name());
        ui->comboBox->setCurrentIndex(m_task->m_type == 1 ? 0 : 1);
        ui->lineEdit_2->setText(m_task->m_single);
        ui->lineEdit_3->setText(m_task->m_interval);
        interval = m_task->m_interval;
        single = m_task->m_single;
    }
    // Needed although the combo box has a change handler: setting an index that is already current
    // sends no signal.
    updateTypeWidgets();
}

TaskConfigDialog::~TaskConfigDialog() { delete ui; }

void TaskConfigDialog::on_comboBox_currentIndexChanged(const QString &) { updateTypeWidgets(); }

void TaskConfigDialog::updateTypeWidgets()
{
    const bool cyclic = ui->comboBox->currentText() == tr("Cycle");
    ui->label_3->setEnabled(!cyclic);
    ui->lineEdit_2->setEnabled(!cyclic);
    ui->pushButton->setEnabled(!cyclic);
    ui->label_4->setEnabled(cyclic);
    ui->lineEdit_3->setEnabled(cyclic);
    ui->pushButton_2->setEnabled(cyclic);
}

void TaskConfigDialog::warn(const QString &text)
{
    m_prompts.warning(this, tr("Warning"), text);
}

void TaskConfigDialog::accept()
{
    name = ui->lineEdit->text();
    // An edited task may keep its own name, which the manager naturally finds in use.
    const bool ownName = m_task && name == m_task->name();
    if (m_manager && m_manager->taskNameExists(name) && !ownName) {
        warn(tr("The task name already exists!"));
        return;
    }
    if (!TaskConfigManager::isValidTaskName(name)) {
        warn(tr("The task name entered is illegal!"));
        return;
    }
    type = ui->comboBox->currentText() == tr("Cycle") ? 1 : 2;
    double milliseconds = 0;
    const QString cycle = ui->lineEdit_3->text();
    // A cyclic task of no length, or shorter than the controller's tick, would never yield.
    if (!parseCycleTime(cycle, &milliseconds) || (type == 1 && milliseconds < 1.0)) {
        warn(tr("The format of the cycle time is incorrect.\nPlease use the format 'T#<value><unit>'.\n"
                "Examples:T#20ms,T#2s"));
        return;
    }
    // An interrupt task runs only on a variable the program offers.
    if (type == 2 && (!m_manager || !m_manager->interruptSources().contains(ui->lineEdit_2->text()))) {
        warn(tr("The interrupt variable must be one of the offered BOOL variables."));
        return;
    }
    interval = cycle;
    single = ui->lineEdit_2->text();
    QDialog::accept();
}

void TaskConfigDialog::on_pushButton_clicked()
{
    InterruptVarDialog dialog(m_manager ? m_manager->interruptSources() : QStringList(), this);
    if (m_prompts.exec(&dialog) != QDialog::Accepted)
        return;
    single = dialog.selectedVariable;
    ui->lineEdit_2->setText(single);
}

void TaskConfigDialog::on_pushButton_2_clicked()
{
    CycleTimeDialog dialog(interval, this);
    if (m_prompts.exec(&dialog) != QDialog::Accepted)
        return;
    interval = dialog.cycleTime;
    ui->lineEdit_3->setText(interval);
}
