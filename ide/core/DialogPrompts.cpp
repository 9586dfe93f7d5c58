#include "DialogPrompts.h"

#include "CustomInputDialog.h"
#include "MessageBoxWidth.h"
#include "foundation/MessageText.h"

#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QRegularExpression>

// Every window opens through exec(), a notice through show(), so that a subclass
// that runs the windows itself (the road tests' prompts) sees each one.

// Questions and warnings open without a parent, as the shell's always did: the
// dialog placement centres them on the active window.
QMessageBox::StandardButton DialogPrompts::question(QWidget *, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, title, shortenedMessage(text), buttons);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(exec(&box));
}

void DialogPrompts::warning(QWidget *, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, shortenedMessage(text), QMessageBox::Ok);
    widenForTitle(&box);
    exec(&box);
}

void DialogPrompts::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, shortenedMessage(text), QMessageBox::Ok, parent);
    widenForTitle(&box);
    exec(&box);
}

// The caller goes on at once (a poll of the controller tells it): the box lives on
// its own until the user closes it, and never keeps the program from quitting.
void DialogPrompts::notice(QWidget *parent, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setWindowModality(Qt::NonModal);
    show(box);
}

void DialogPrompts::show(QMessageBox *notice) { notice->show(); }

QString DialogPrompts::text(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode mode,
                            const QString &value, bool *accepted)
{
    return CustomInputDialog::getText(*this, parent, title, label, mode, value, accepted);
}

namespace {
// As Qt's static file dialogs start: a folder opens as it is, a file's path in
// its folder with its name chosen; none where the last one was.
void startAt(QFileDialog *dialog, const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QFileInfo info(folder);
    if (info.isDir()) {
        dialog->setDirectory(folder);
        return;
    }
    dialog->setDirectory(info.absolutePath());
    dialog->selectFile(info.fileName());
}

// The extension of a filter's first pattern ("Exports(*.ioMapping)" gives "ioMapping"); none for "*".
QString filterSuffix(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}
} // namespace

QString DialogPrompts::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    startAt(&dialog, folder);
    return exec(&dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString DialogPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the chosen filter's.
    dialog.setDefaultSuffix(filterSuffix(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &chosen) { dialog.setDefaultSuffix(filterSuffix(chosen)); });
    startAt(&dialog, folder);
    return exec(&dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString DialogPrompts::existingFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    QFileDialog dialog(parent, caption, QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    startAt(&dialog, folder);
    return exec(&dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QFont DialogPrompts::font(QWidget *parent, const QFont &initial, bool *accepted)
{
    QFontDialog dialog(initial, parent);
    dialog.setOptions(QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts | QFontDialog::MonospacedFonts
                      | QFontDialog::ProportionalFonts);
    const bool chosen = exec(&dialog) == QDialog::Accepted;
    if (accepted)
        *accepted = chosen;
    return chosen ? dialog.selectedFont() : initial;
}

int DialogPrompts::exec(QDialog *dialog) { return dialog->exec(); }

QAction *DialogPrompts::menu(QMenu *menu, const QPoint &screenPos) { return menu->exec(screenPos); }

Qt::DropAction DialogPrompts::drag(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    return drag->exec(actions, defaultAction);
}
