// The dialogs of the project lifecycle (new project, save as, switch of model,
// password, project file, example and its copy), run through the prompts as a
// user answers them; each tells what was entered, false or empty when cancelled.
#pragma once

#include <QString>
#include <QStringList>

class PublicResource;
class UserPrompts;

// What the lifecycle dialogs hand back.
struct NewProjectAnswer
{
    QString name;
    QString baseDir;
    QString model;
    QStringList extensions;
};
struct SaveAsAnswer
{
    QString name;
    QString baseDir;
};

class LifecycleDialogs
{
public:
    // prompts and the resource object (the catalogue, the examples) outlive this object.
    LifecycleDialogs(UserPrompts &prompts, PublicResource &resource) : m_prompts(prompts), m_resource(resource) { }

    bool newProject(NewProjectAnswer *answer);
    bool saveAs(SaveAsAnswer *answer);
    // model: the current one going in, the chosen one when accepted.
    bool switchDevice(QString *model);
    bool security(const QString &current, QString *password);
    QString projectFile(const QString &startDir);
    QString exampleProject();
    bool exampleCopy(const QString &exampleFile, SaveAsAnswer *answer);

private:
    UserPrompts &m_prompts;
    PublicResource &m_resource;
};
