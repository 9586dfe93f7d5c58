/*
 * Gives each shell test a clean start on one shared program. The window and the controller outlive
 * the single test, so SetUp closes the project still open, empties the recorded prompts and queued
 * answers in the static ShellEnv, and unsets a group of dialog handlers. A test then installs its
 * own handlers and drives the controller, and the free functions read saved files back for
 * checking.
 */
#pragma once

#include "AppManager.h"
#include "foundation/AppSettings.h"
#include "MainProcessControl.h"
#include "MainWindow.h"
#include "core/ShellPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ShellTestPrompts;

struct ShellEnv
{
    static MainWindow *window;
    // Entries have the form title|text; information notes land here beside the warnings.
    static QStringList warnings;
    static QList<QMessageBox::StandardButton> answers;
    static QStringList questions;
    static QList<QMessageBox::StandardButtons> questionButtons;
    static QStringList passwords;
    static ShellTestPrompts *prompts;
};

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
    // A missing file ends as an empty list, because firstChildElement on a null element is null
    // again.
    const QDomElement pous = readXml(plcXml)
                                 .documentElement()
                                 .firstChildElement(QStringLiteral("types"))
                                 .firstChildElement(QStringLiteral("pous"));
    QStringList names;
    for (QDomElement e = pous.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.attribute(QStringLiteral("name")) + (e.attribute(QStringLiteral("isUserImpot")) == "true" ? "*" : "");
    return names;
}

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        control = MainProcessControl::getInstance();
        // Queued before the close, which may ask about a project left by the preceding test; the
        // lists are cleared only afterwards, so nothing from that close reaches the new test.
        ShellEnv::answers = {QMessageBox::No};
        control->menuColseProject();
        ShellEnv::warnings.clear();
        ShellEnv::questions.clear();
        ShellEnv::questionButtons.clear();
        ShellEnv::answers.clear();
        ShellEnv::passwords.clear();
        for (const QString &p : AppSettings::instance()->getRecentProjects())
            AppSettings::instance()->removeRecentProject(p);
        control->dialogs().saveAs = nullptr;
        control->dialogs().switchDevice = nullptr;
        control->dialogs().security = nullptr;
        control->dialogs().openFile = nullptr;
        control->dialogs().exampleProject = nullptr;
        control->dialogs().exampleCopy = nullptr;
        control->dialogs().preferences = nullptr;
    }

    // A project made through the wizard's answers; returns its file path.
    QString newProject(const QString &name, const QString &model, const QStringList &extensions = {})
    {
        // The handler stays installed after this call and reaches dir through the captured this,
        // so it may run only while this fixture exists.
        control->dialogs().newProject = [=](NewProjectAnswer *a) {
            *a = {name, dir.path(), model, extensions};
            return true;
        };
        control->newProject();
        return dir.path() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".vantrelprj");
    }

    QTemporaryDir dir;
    MainProcessControl *control = nullptr;
};
