#pragma once

#include "shell/AppManager.h"
#include "app/ApplicationAssembly.h"
#include "shell/DownloadFileDialog.h"
#include "core/tests/ScriptedPrompts.h"
#include "ShellDialogAnswers.h"
#include "foundation/AppSettings.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "core/ShellPrompts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The application main() assembles, made once for the test program.
struct ShellEnv
{
    static ApplicationAssembly *assembly;
    static MainWindow *window;
    static QStringList warnings;
    static QList<QMessageBox::StandardButton> answers;
    static QStringList questions;
    static QList<QMessageBox::StandardButtons> questionButtons;
    static QStringList passwords;
    // What the shell asks of the user: questions and warnings go to the lists above,
    // a dialog run through it to the test's onExec (rejected without one).
    static ScriptedPrompts *prompts;
    // The shell's lifecycle dialogs, answered through prompts.
    static inline ShellDialogAnswers dialogs;
};

// The entry of that text of a context menu triggered, as a user picks it; the menu goes.
inline void runMenu(QMenu *menu, const QString &text)
{
    std::unique_ptr<QMenu> owned(menu);
    ASSERT_NE(menu, nullptr);
    for (QAction *a : menu->actions())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
}

// The download options dialog answered with these choices.
inline void answerDownloadOptions(bool project, bool timeSync, bool runAfterLoading)
{
    ShellEnv::prompts->onExec = [=](QDialog *dialog) {
        if (!qobject_cast<DownloadFileDialog *>(dialog))
            return int(QDialog::Rejected);
        dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_downloadPrjToPlc"))->setChecked(project);
        dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_TimeSyn"))->setChecked(timeSync);
        dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_runAfterLoading"))->setChecked(runAfterLoading);
        return int(QDialog::Accepted);
    };
}

// Questions answered from ShellEnv::answers (Cancel when it is empty), asked ones recorded.
inline std::function<QMessageBox::StandardButton(const QString &, const QString &, QMessageBox::StandardButtons)>
questionAnswers()
{
    return [](const QString &, const QString &text, QMessageBox::StandardButtons buttons) {
        ShellEnv::questions << text;
        ShellEnv::questionButtons << buttons;
        return ShellEnv::answers.isEmpty() ? QMessageBox::Cancel : ShellEnv::answers.takeFirst();
    };
}

// Open and save file prompts answered by one function (save tells which); none cancels both.
inline void answerFiles(
    const std::function<QString(const QString &caption, const QString &folder, const QString &filter, bool save)> &f)
{
    if (!f) {
        ShellEnv::prompts->onOpenFile = nullptr;
        ShellEnv::prompts->onSaveFile = nullptr;
        return;
    }
    ShellEnv::prompts->onOpenFile = [f](const QString &c, const QString &d, const QString &x) { return f(c, d, x, false); };
    ShellEnv::prompts->onSaveFile = [f](const QString &c, const QString &d, const QString &x) { return f(c, d, x, true); };
}

// The password prompt answered from ShellEnv::passwords; any other text cancelled.
inline std::function<QString(const QString &, const QString &, const QString &, bool *)> passwordAnswers()
{
    return [](const QString &title, const QString &, const QString &, bool *accepted) {
        if (title != QLatin1String("Decode") || ShellEnv::passwords.isEmpty())
            return QString();
        *accepted = true;
        return ShellEnv::passwords.takeFirst();
    };
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QDomDocument readXml(const QString &path)
{
    QDomDocument d;
    d.setContent(readAll(path));
    return d;
}

// The POU names of a saved plc.xml in their order, linked library copies marked with "*".
inline QStringList savedPouNames(const QString &plcXml)
{
    const QDomElement pous = readXml(plcXml)
                                 .documentElement()
                                 .firstChildElement(QStringLiteral("types"))
                                 .firstChildElement(QStringLiteral("pous"));
    QStringList names;
    for (QDomElement e = pous.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.attribute(QStringLiteral("name")) + (e.attribute(QStringLiteral("isUserImpot")) == "true" ? "*" : "");
    return names;
}

// A POU body the test edited in its element, behind its editor: the project saved with
// that body in its plc.xml and opened again. The body's editor keeps what it read and writes
// that back at a save, so a program of the test's own goes in through the file. Pointers
// into the project taken before are stale afterwards.
inline void reopenWithEditedBody(MainProcessControl *control, const QString &pou, const QDomElement &body)
{
    QDomDocument edited;
    edited.appendChild(edited.importNode(body, true));
    const QString path = control->getProjectFilePath();
    ASSERT_TRUE(control->saveOpenProject());
    const QString plcXml = QFileInfo(path).absolutePath() + QStringLiteral("/plc.xml");
    QDomDocument saved = readXml(plcXml);
    QDomElement target;
    const QDomNodeList pous = saved.elementsByTagName(QStringLiteral("pou"));
    for (int i = 0; i < pous.size(); ++i) {
        const QDomElement e = pous.at(i).toElement();
        if (e.attribute(QStringLiteral("name")) == pou)
            target = e.firstChildElement(QStringLiteral("body")).firstChildElement(body.tagName());
    }
    ASSERT_FALSE(target.isNull()) << pou.toStdString();
    target.parentNode().replaceChild(saved.importNode(edited.documentElement(), true), target);
    QFile file(plcXml);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(saved.toByteArray(1));
    file.close();
    control->closeProject();
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
}

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        control = ShellEnv::assembly->control();
        ShellEnv::answers = {QMessageBox::No};
        control->menuColseProject();
        ShellEnv::warnings.clear();
        ShellEnv::questions.clear();
        ShellEnv::questionButtons.clear();
        ShellEnv::answers.clear();
        ShellEnv::passwords.clear();
        ShellEnv::prompts->onExec = nullptr;
        ShellEnv::prompts->onText = passwordAnswers();
        ShellEnv::prompts->onQuestion = questionAnswers();
        answerFiles(nullptr);
        for (const QString &p : AppSettings::instance()->getRecentProjects())
            AppSettings::instance()->removeRecentProject(p);
        ShellEnv::prompts->onDialog.clear();
        ShellEnv::dialogs.clear();
        ShellEnv::dialogs.answerThrough(*ShellEnv::prompts);
    }

    // A project made through the wizard's answers; returns its file path.
    QString newProject(const QString &name, const QString &model, const QStringList &extensions = {})
    {
        ShellEnv::dialogs.newProject = [=](NewProjectAnswer *a) {
            *a = {name, dir.path(), model, extensions};
            return true;
        };
        control->newProject();
        return dir.path() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".vantrelprj");
    }

    QTemporaryDir dir;
    MainProcessControl *control = nullptr;
};
