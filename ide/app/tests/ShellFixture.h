#pragma once

#include "shell/AppManager.h"
#include "app/ApplicationAssembly.h"
#include "shell/DownloadFileDialog.h"
#include "core/tests/ScriptedPrompts.h"
#include "ShellDialogAnswers.h"
#include "foundation/AppSettings.h"
#include "shell/DisplayPreferences.h"
#include "shell/LinkControl.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "compile/Workbench.h"
#include "core/MessageBoxWidth.h"
#include "foundation/PublicResource.h"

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

// The warnings, information boxes and notices the IDE showed ("title|text"), in order. A test checks
// them by reading their texts (a comparison, first(), value(), filter(), ...): what it has read is
// checked; counting them (size()) reads none. Cleared, or left at the test's end, before it read
// them, they fail the test.
class ShownWarnings
{
public:
    ShownWarnings &operator<<(const QString &warning)
    {
        m_shown << warning;
        return *this;
    }
    QStringList read() const
    {
        m_read = m_shown.size();
        return m_shown;
    }
    operator QStringList() const { return read(); }
    int size() const { return m_shown.size(); }
    bool isEmpty() const { return m_shown.isEmpty(); }
    QString first() const { return read().first(); }
    QString value(int i) const { return read().value(i); }
    QStringList filter(const QString &part) const { return read().filter(part); }
    // For a failure's message only: it checks nothing.
    QString join(QChar separator) const { return m_shown.join(separator); }
    QString join(const QString &separator) const { return m_shown.join(separator); }
    // What no check read, fails the test; the rest goes.
    void clear()
    {
        for (const QString &w : unread())
            ADD_FAILURE() << "A warning cleared before any check read it: " << w.toStdString();
        m_shown.clear();
        m_read = 0;
    }
    // What no check read, and everything gone.
    QStringList takeUnread()
    {
        const QStringList left = unread();
        m_shown.clear();
        m_read = 0;
        return left;
    }
    friend bool operator==(const ShownWarnings &shown, const QStringList &expected) { return shown.read() == expected; }
    friend void PrintTo(const ShownWarnings &shown, std::ostream *out) { *out << shown.join('\n').toStdString(); }

private:
    QStringList unread() const { return m_shown.mid(m_read); }
    QStringList m_shown;
    mutable int m_read = 0;
};

// The application main() assembles, made once for the test program.
//
// What the IDE asks fails the test unless the test scripted it: a question takes the next
// of ShellEnv::answers (the test pushes them before the call and checks ShellEnv::questions
// after it), a password prompt the next of ShellEnv::passwords, a dialog the answer for its
// class in prompts->onDialog or ShellEnv::dialogs, else onExec, and files, folders, menus
// and drags the prompts' functions. Each warning, information box and notice lands in
// ShellEnv::warnings, which the test reads and checks (or takes with takeWarnings()). A test that
// means "whatever is asked, answer No" says so for that one call:
//     ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
// After the test its project is closed without saving, and the IDE must be at rest with
// nothing left unasked or unchecked (AtRest).
struct ShellEnv
{
    static ApplicationAssembly *assembly;
    static MainWindow *window;
    static ShownWarnings warnings;
    static QList<QMessageBox::StandardButton> answers;
    static QStringList questions;
    static QList<QMessageBox::StandardButtons> questionButtons;
    static QStringList passwords;
    // What the shell asks of the user, answered as said above.
    static ScriptedPrompts *prompts;
    // The shell's lifecycle dialogs, answered through prompts.
    static inline ShellDialogAnswers dialogs;
    // What the assembly hands its pages and projects.
    static Workbench &workbench() { return assembly->workbench(); }
    static PublicResource &resource() { return assembly->workbench().resource(); }
};

// The warnings and information the IDE showed since the last call, for the test to check.
inline QStringList takeWarnings()
{
    const QStringList shown = ShellEnv::warnings.read();
    ShellEnv::warnings.clear();
    return shown;
}

// What the test left scripted and not asked, or shown and not checked, cleared; for the
// check at its end.
inline QStringList shellLeftovers()
{
    QStringList left;
    for (const QString &w : ShellEnv::warnings.takeUnread())
        left << QStringLiteral("a warning no check read: ") + w;
    for (QMessageBox::StandardButton b : ShellEnv::answers)
        left << QStringLiteral("an answer nothing asked for: %1").arg(int(b), 0, 16);
    ShellEnv::answers.clear();
    for (const QString &p : ShellEnv::passwords)
        left << QStringLiteral("a password nothing asked for: ") + p;
    ShellEnv::passwords.clear();
    return left;
}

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
    ShellEnv::prompts->onDialog.insert("DownloadFileDialog", [=](QDialog *dialog) {
        dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_downloadPrjToPlc"))->setChecked(project);
        dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_TimeSyn"))->setChecked(timeSync);
        dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_runAfterLoading"))->setChecked(runAfterLoading);
        return closeDialog(dialog, true);
    });
}

// Questions answered from ShellEnv::answers, asked ones recorded; one asked when it is
// empty fails the test (and is cancelled).
inline std::function<QMessageBox::StandardButton(const QString &, const QString &, QMessageBox::StandardButtons)>
questionAnswers()
{
    return [](const QString &title, const QString &text, QMessageBox::StandardButtons buttons) {
        ShellEnv::questions << text;
        ShellEnv::questionButtons << buttons;
        if (!ShellEnv::answers.isEmpty())
            return ShellEnv::answers.takeFirst();
        ADD_FAILURE() << "Nothing answers the question " << title.toStdString() << ": " << text.toStdString();
        return ScriptedPrompts::cancelled(buttons);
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

// The password prompt answered from ShellEnv::passwords; any other text prompt, or one
// with no password left, fails the test (and is cancelled).
inline std::function<QString(const QString &, const QString &, const QString &, bool *)> passwordAnswers()
{
    return [](const QString &title, const QString &label, const QString &, bool *accepted) {
        if (title != QLatin1String("Decode") || ShellEnv::passwords.isEmpty()) {
            ADD_FAILURE() << "Nothing answers the text prompt " << title.toStdString() << ": " << label.toStdString();
            return QString();
        }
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
        // The test before left the IDE at rest (AtRest), its scripts all used.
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
        ShellEnv::prompts->onMenu = nullptr;
        ShellEnv::prompts->onDrag = nullptr;
        ShellEnv::prompts->onFolder = nullptr;
    }


    // A project made through the wizard's answers; returns its file path. The open one is
    // not saved: the question to save it first is answered No.
    QString newProject(const QString &name, const QString &model, const QStringList &extensions = {})
    {
        if (control->isProjectOpen())
            ShellEnv::answers.prepend(QMessageBox::No);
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
