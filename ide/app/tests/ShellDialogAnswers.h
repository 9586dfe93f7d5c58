// The shell's lifecycle dialogs answered through the scripted prompts: each answer says
// what the user enters, and the dialog the shell runs is filled with it as the user
// fills it and closed with its own OK, so that its own checks run (a question or
// warning they raise is the test's to script). A dialog without an answer goes to the
// test's onExec; without one it is unscripted.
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

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <functional>

#include <gtest/gtest.h>

// The dialog cancelled, or closed with its OK button (its accept() where it has none) as
// the user closes it, so that its own checks run; its result.
inline int closeDialog(QDialog *d, bool ok)
{
    if (!ok) {
        d->reject();
        return d->result();
    }
    QPushButton *button = nullptr;
    for (QDialogButtonBox *box : d->findChildren<QDialogButtonBox *>())
        button = button ? button : box->button(QDialogButtonBox::Ok);
    if (button) {
        EXPECT_TRUE(button->isEnabled()) << d->metaObject()->className() << ": OK is not offered";
        button->click();
    } else {
        d->accept();
    }
    return d->result();
}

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
        auto unanswered = [p](QDialog *d) {
            if (p->onExec)
                return p->onExec(d);
            if (p->onUnscripted)
                p->onUnscripted(QStringLiteral("dialog: %1: %2").arg(d->windowTitle(), d->metaObject()->className()));
            return int(QDialog::Rejected);
        };
        auto closed = closeDialog;
        prompts.onDialog.insert("CreateNewProjectDialog", [=](QDialog *d) {
            if (!newProject)
                return unanswered(d);
            auto *wizard = static_cast<CreateNewProjectDialog *>(d);
            NewProjectAnswer a;
            if (!newProject(&a))
                return closed(d, false);
            wizard->setProjectFields(a.name, a.baseDir);
            const bool filled = wizard->chooseModelNamed(a.model) && wizard->nextPage();
            EXPECT_TRUE(filled) << a.model.toStdString();
            for (const QString &extension : a.extensions)
                EXPECT_TRUE(wizard->addExtensionNamed(extension)) << extension.toStdString();
            return closed(d, filled);
        });
        prompts.onDialog.insert("SavsAsDialog", [=](QDialog *d) {
            auto *dialog = static_cast<SavsAsDialog *>(d);
            const bool example = dialog->windowTitle() == QObject::tr("Open example as..");
            if (example ? !exampleCopy : !saveAs)
                return unanswered(d);
            SaveAsAnswer a;
            if (!(example ? exampleCopy(m_lastExample, &a) : saveAs(&a)))
                return closed(d, false);
            dialog->setFields(a.name, a.baseDir);
            return closed(d, true);
        });
        prompts.onDialog.insert("NewProjectDialog", [=](QDialog *d) {
            auto *dialog = static_cast<NewProjectDialog *>(d);
            if (!dialog->isSwitchMode() || !switchDevice)
                return unanswered(d);
            QString model;
            if (!switchDevice(&model))
                return closed(d, false);
            const int index = dialog->models().indexOf(model);
            EXPECT_GE(index, 0) << model.toStdString();
            dialog->setFields(QString(), QString(), index);
            return closed(d, true);
        });
        prompts.onDialog.insert("SecurityConfigDialog", [=](QDialog *d) {
            if (!security)
                return unanswered(d);
            auto *dialog = static_cast<SecurityConfigDialog *>(d);
            const QString current = dialog->getPassword();
            QString password;
            if (!security(current, &password))
                return closed(d, false);
            dialog->setEntries(!password.isEmpty(), current, password, password);
            return closed(d, true);
        });
        prompts.onDialog.insert("ModbusSettingDialog", [=](QDialog *d) {
            if (!linkSettings)
                return unanswered(d);
            // The answer says the settings on a record; they go into the dialog's fields,
            // from which its OK takes them.
            ModbusSetting *record = static_cast<ModbusSettingDialog *>(d)->setting();
            ModbusSetting wanted(nullptr, record->store());
            wanted.isTcp = record->isTcp;
            wanted.tcpAddress = record->tcpAddress;
            wanted.tcpPort = record->tcpPort;
            wanted.tcpSlaveAddress = record->tcpSlaveAddress;
            wanted.rtuPort = record->rtuPort;
            wanted.baudRate = record->baudRate;
            wanted.rtuSlaveAddress = record->rtuSlaveAddress;
            wanted.frameSetting = record->frameSetting;
            if (!linkSettings(&wanted))
                return closed(d, false);
            d->findChild<QGroupBox *>(QStringLiteral("ModbusTcpGroupBox"))->setChecked(wanted.isTcp);
            d->findChild<QGroupBox *>(QStringLiteral("ModbusRtuGroupBox"))->setChecked(!wanted.isTcp);
            d->findChild<QComboBox *>(QStringLiteral("comboBox"))->setEditText(wanted.tcpAddress);
            d->findChild<QSpinBox *>(QStringLiteral("IpPortSpinBox"))->setValue(wanted.tcpPort);
            d->findChild<QSpinBox *>(QStringLiteral("TcpModbusAddressSpinBox"))->setValue(wanted.tcpSlaveAddress);
            if (!wanted.isTcp)
                d->findChild<QComboBox *>(QStringLiteral("RtuPortComboBox"))->setCurrentText(wanted.rtuPort);
            d->findChild<QComboBox *>(QStringLiteral("baudrateComboBox"))->setCurrentText(QString::number(wanted.baudRate));
            d->findChild<QSpinBox *>(QStringLiteral("RtuAddressSpinBox"))->setValue(wanted.rtuSlaveAddress);
            d->findChild<QComboBox *>(QStringLiteral("FrameSettingComboBox"))->setCurrentText(wanted.frameSetting);
            return closed(d, true);
        });
        prompts.onDialog.insert("UploadProjectDialog", [=](QDialog *d) {
            const bool folderPage = d->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex() == 0;
            if (folderPage ? !uploadFolder : !openUploaded)
                return unanswered(d);
            if (!folderPage)
                return closed(d, openUploaded(d->findChild<QLineEdit *>(QStringLiteral("lineEdit_projectPath"))->text()));
            QString folder;
            if (!uploadFolder(&folder))
                return closed(d, false);
            static_cast<UploadProjectDialog *>(d)->savePathEdit()->setText(folder);
            return closed(d, true);
        });
        prompts.onDialog.insert("ExampleProjectDialog", [=](QDialog *d) {
            if (!exampleProject)
                return unanswered(d);
            m_lastExample = exampleProject();
            static_cast<ExampleProjectDialog *>(d)->setProjectPath(m_lastExample);
            // The example may lie outside the dialog's tree, so its Open button is not offered: accept().
            return closed(d, !m_lastExample.isEmpty());
        });
        prompts.onDialog.insert("SetDataFormatDialog", [=](QDialog *d) {
            if (!preferences)
                return unanswered(d);
            auto *dialog = static_cast<SetDataFormatDialog *>(d);
            int decimals = dialog->getDecimals();
            int refresh = dialog->getRefreshTime();
            QString separator = dialog->getSeparator();
            if (!preferences(&decimals, &refresh, &separator))
                return closed(d, false);
            d->findChild<QLineEdit *>(QStringLiteral("lineEdit_liveDebugFormat"))->setText(QString::number(decimals));
            d->findChild<QLineEdit *>(QStringLiteral("lineEdit_refershCycleTime"))->setText(QString::number(refresh));
            d->findChild<QRadioButton *>(separator == QLatin1String(";") ? QStringLiteral("radioButton_Semicolons")
                                                                          : QStringLiteral("radioButton_Commas"))
                ->setChecked(true);
            return closed(d, true);
        });
    }

private:
    // The example the last example dialog chose: the copy dialog that follows is about it.
    static inline QString m_lastExample;
};
