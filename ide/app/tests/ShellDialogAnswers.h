// The shell's lifecycle dialogs answered through the scripted prompts: each answer says
// what the user enters, and the dialog the shell runs is filled with it as the user
// fills it. A dialog without an answer goes to the test's onExec (rejected without one).
#pragma once

#include "shell/CreateNewProjectDialog.h"
#include "shell/ExampleProjectDialog.h"
#include "shell/MainProcessControl.h"
#include "shell/ModbusSetting.h"
#include "shell/NewProjectDialog.h"
#include "shell/SavsAsDialog.h"
#include "core/tests/ScriptedPrompts.h"
#include "shell/SecurityConfigDialog.h"
#include "shell/SetDataFormatDialog.h"
#include "shell/UploadProjectDialog.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

#include <functional>

#include <gtest/gtest.h>

struct ShellDialogAnswers
{
    std::function<bool(NewProjectAnswer *)> newProject;
    std::function<bool(SaveAsAnswer *)> saveAs;
    std::function<bool(QString *model)> switchDevice;
    std::function<bool(const QString &current, QString *password)> security;
    // The link settings on the record; true when accepted.
    std::function<bool(ModbusSetting *)> linkSettings;
    // The upload's folder page; true with the folder when accepted.
    std::function<bool(QString *folder)> uploadFolder;
    // The upload's question page on the unpacked project file; true to open it.
    std::function<bool(const QString &projectFile)> openUploaded;
    // The chosen example project file, empty when none.
    std::function<QString()> exampleProject;
    // The name and base folder of the user's copy of that example; false when cancelled.
    std::function<bool(const QString &exampleFile, SaveAsAnswer *)> exampleCopy;
    // Decimals, refresh period and delimiter in and out; false when cancelled.
    std::function<bool(int *decimals, int *refreshTime, QString *separator)> preferences;

    void clear() { *this = ShellDialogAnswers(); }

    // Installs the answers for the dialogs' classes in prompts; they read these fields when asked.
    void answerThrough(ScriptedPrompts &prompts)
    {
        ScriptedPrompts *p = &prompts;
        auto unanswered = [p](QDialog *d) { return p->onExec ? p->onExec(d) : int(QDialog::Rejected); };
        auto result = [](bool accepted) { return int(accepted ? QDialog::Accepted : QDialog::Rejected); };
        prompts.onDialog.insert("CreateNewProjectDialog", [=](QDialog *d) {
            if (!newProject)
                return unanswered(d);
            auto *wizard = static_cast<CreateNewProjectDialog *>(d);
            NewProjectAnswer a;
            if (!newProject(&a))
                return result(false);
            wizard->setProjectFields(a.name, a.baseDir);
            const bool filled = wizard->chooseModelNamed(a.model) && wizard->nextPage();
            EXPECT_TRUE(filled) << a.model.toStdString();
            for (const QString &extension : a.extensions)
                EXPECT_TRUE(wizard->addExtensionNamed(extension)) << extension.toStdString();
            return result(filled);
        });
        prompts.onDialog.insert("SavsAsDialog", [=](QDialog *d) {
            auto *dialog = static_cast<SavsAsDialog *>(d);
            const bool example = dialog->windowTitle() == QObject::tr("Open example as..");
            if (example ? !exampleCopy : !saveAs)
                return unanswered(d);
            SaveAsAnswer a;
            if (!(example ? exampleCopy(m_lastExample, &a) : saveAs(&a)))
                return result(false);
            dialog->setFields(a.name, a.baseDir);
            return result(true);
        });
        prompts.onDialog.insert("NewProjectDialog", [=](QDialog *d) {
            auto *dialog = static_cast<NewProjectDialog *>(d);
            if (!dialog->isSwitchMode() || !switchDevice)
                return unanswered(d);
            QString model;
            if (!switchDevice(&model))
                return result(false);
            const int index = dialog->models().indexOf(model);
            EXPECT_GE(index, 0) << model.toStdString();
            dialog->setFields(QString(), QString(), index);
            dialog->accept();
            return dialog->result();
        });
        prompts.onDialog.insert("SecurityConfigDialog", [=](QDialog *d) {
            if (!security)
                return unanswered(d);
            auto *dialog = static_cast<SecurityConfigDialog *>(d);
            const QString current = dialog->getPassword();
            QString password;
            if (!security(current, &password))
                return result(false);
            dialog->setEntries(!password.isEmpty(), current, password, password);
            dialog->accept();
            return dialog->result();
        });
        prompts.onDialog.insert("ModbusSettingDialog", [=](QDialog *d) {
            return linkSettings ? result(linkSettings(static_cast<ModbusSettingDialog *>(d)->setting()))
                                : unanswered(d);
        });
        prompts.onDialog.insert("UploadProjectDialog", [=](QDialog *d) {
            const bool folderPage = d->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex() == 0;
            if (folderPage ? !uploadFolder : !openUploaded)
                return unanswered(d);
            if (!folderPage)
                return result(openUploaded(d->findChild<QLineEdit *>(QStringLiteral("lineEdit_projectPath"))->text()));
            QString folder;
            if (!uploadFolder(&folder))
                return result(false);
            static_cast<UploadProjectDialog *>(d)->savePathEdit()->setText(folder);
            return result(true);
        });
        prompts.onDialog.insert("ExampleProjectDialog", [=](QDialog *d) {
            if (!exampleProject)
                return unanswered(d);
            m_lastExample = exampleProject();
            static_cast<ExampleProjectDialog *>(d)->setProjectPath(m_lastExample);
            return result(!m_lastExample.isEmpty());
        });
        prompts.onDialog.insert("SetDataFormatDialog", [=](QDialog *d) {
            if (!preferences)
                return unanswered(d);
            auto *dialog = static_cast<SetDataFormatDialog *>(d);
            int decimals = dialog->getDecimals();
            int refresh = dialog->getRefreshTime();
            QString separator = dialog->getSeparator();
            if (!preferences(&decimals, &refresh, &separator))
                return result(false);
            d->findChild<QLineEdit *>(QStringLiteral("lineEdit_liveDebugFormat"))->setText(QString::number(decimals));
            d->findChild<QLineEdit *>(QStringLiteral("lineEdit_refershCycleTime"))->setText(QString::number(refresh));
            d->findChild<QRadioButton *>(separator == QLatin1String(";") ? QStringLiteral("radioButton_Semicolons")
                                                                          : QStringLiteral("radioButton_Commas"))
                ->setChecked(true);
            dialog->accept();
            return dialog->result();
        });
    }

private:
    // The example the last example dialog chose: the copy dialog that follows is about it.
    static inline QString m_lastExample;
};
