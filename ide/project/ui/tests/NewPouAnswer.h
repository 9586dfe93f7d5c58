// The answer a test gives the new-POU dialog: its own widgets filled, OK pressed.
#pragma once

#include "project/ui/NewPouDialog.h"

#include <QDialog>
#include <QString>

#include <functional>

// For ScriptedPrompts::onExec; another dialog is rejected.
inline std::function<int(QDialog *)> newPouAnswer(const QString &name, bool ld = false)
{
    return [name, ld](QDialog *dialog) {
        auto *pouDialog = qobject_cast<NewPouDialog *>(dialog);
        if (!pouDialog)
            return int(QDialog::Rejected);
        pouDialog->setEntries(name, ld);
        pouDialog->accept();
        return pouDialog->result();
    };
}
