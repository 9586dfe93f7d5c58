// The function-code dialog answered through the scripted prompts: the radio button of
// that object name is clicked and OK pressed, each time the dialog is asked.
#pragma once

#include "core/tests/ScriptedPrompts.h"
#include "modbus/DialogFuncCodeSelect.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

inline void answerFunctionCode(ScriptedPrompts &prompts, const QString &button)
{
    prompts.onDialog.insert("DialogFuncCodeSelect", [button](QDialog *dialog) {
        auto *radio = dialog->findChild<QRadioButton *>(button);
        EXPECT_NE(radio, nullptr) << button.toStdString();
        if (!radio)
            return int(QDialog::Rejected);
        QTest::mouseClick(radio, Qt::LeftButton);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        return dialog->result();
    });
}
