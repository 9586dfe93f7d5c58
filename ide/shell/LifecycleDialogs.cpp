/*
 * Runs the dialogs for creating, opening, copying and securing a project through the shared
 * prompts object and hands their answers back as plain values. The methods that return bool write
 * to their output argument only on acceptance, so after a false the caller's value is unchanged.
 */
#include "LifecycleDialogs.h"

#include "CreateNewProjectDialog.h"
#include "ExampleProjectDialog.h"
#include "NewProjectDialog.h"
#include "ProjectLocation.h"
#include "SavsAsDialog.h"
#include "SecurityConfigDialog.h"
#include "foundation/PublicResource.h"
#include "foundation/UserPrompts.h"

#include <QDir>
#include <QFileInfo>

bool LifecycleDialogs::newProject(NewProjectAnswer *answer)
{
    CreateNewProjectDialog dialog(m_prompts, m_resource);
    if (m_prompts.exec(&dialog) != QDialog::Accepted)
        return false;
    *answer = {dialog.getProjectName(), dialog.getProjectDir(), dialog.getDeviceName(), dialog.getExtensions()};
    return true;
}

bool LifecycleDialogs::saveAs(SaveAsAnswer *answer)
{
    SavsAsDialog dialog(m_prompts);
    if (m_prompts.exec(&dialog) != QDialog::Accepted)
        return false;
    *answer = {dialog.getProjectName(), dialog.getBaseDirectory()};
    return true;
}

// The argument works both ways: the current model goes in to set up the dialog, and the chosen one
// comes back.
bool LifecycleDialogs::switchDevice(QString *model)
{
    NewProjectDialog *dialog = NewProjectDialog::createSwitchDeviceDialog(m_prompts, m_resource, *model);
    const bool ok = m_prompts.exec(dialog) == QDialog::Accepted;
    if (ok)
        *model = dialog->getDeviceName();
    // The dialog comes from a factory as a pointer and is deleted here, after the device name has
    // been read from it.
    delete dialog;
    return ok;
}

bool LifecycleDialogs::security(const QString &current, QString *password)
{
    SecurityConfigDialog dialog(m_prompts, current);
    if (m_prompts.exec(&dialog) != QDialog::Accepted)
        return false;
    *password = dialog.getPassword();
    return true;
}

QString LifecycleDialogs::projectFile(const QString &startDir)
{
    return m_prompts.openFileName(nullptr, QObject::tr("Open Project"), startDir,
                                  QObject::tr("Project File (*vantrelprj)"));
}

QString LifecycleDialogs::exampleProject()
{
    ExampleProjectDialog dialog(nullptr, ExampleProjectDialog::examplesFolder(m_resource.programDir()));
    // An empty path means that the dialog was cancelled.
    return m_prompts.exec(&dialog) == QDialog::Accepted ? dialog.getProjectPath() : QString();
}

bool LifecycleDialogs::exampleCopy(const QString &exampleFile, SaveAsAnswer *answer)
{
    SavsAsDialog dialog(m_prompts);
    dialog.setWindowTitle(QObject::tr("Open example as.."));
    const QString base = defaultProjectBaseDir();
    // Set before the dialog runs, so the user starts from a suggestion. It is built from the
    // folder of the example, not its file: Blink/demo.vantrelprj suggests a name based on Blink.
    dialog.setFields(freeProjectName(base, QFileInfo(exampleFile).absoluteDir().dirName()), base);
    if (m_prompts.exec(&dialog) != QDialog::Accepted)
        return false;
    *answer = {dialog.getProjectName(), dialog.getBaseDirectory()};
    return true;
}
