// The program part of the open project as the shell sees it: creates, opens and
// saves "plc.xml" and keeps the general properties of the project file.
#pragma once

#include <QDomElement>
#include <QObject>
#include <QString>

class Project;
class PouInterfaceStore;

class ProjectManager : public QObject
{
    Q_OBJECT
public:
    explicit ProjectManager(PouInterfaceStore *store, QObject *parent = nullptr);
    ~ProjectManager() override;

    // A new program part beside the project file; nothing is written yet.
    bool createProject(const QString &projectFilePath, QDomElement prjProperties);
    // Reads "plc.xml" of the project folder; false when it cannot be read.
    bool openProject(const QString &projectFilePath, QString &password, QDomElement prjProperties,
                     QString *error = nullptr);
    // Writes "plc.xml" (beside newProjectFilePath when given); encrypted when a
    // password is set and no build save runs. False, with the reason, when it fails.
    bool saveProject(const QString &newProjectFilePath = QString(), QString *error = nullptr);

    void setPassword(const QString &password) { m_password = password; }
    void setSavingForBuild(bool on) { m_savingForBuild = on; }

    Project *project() const { return m_project; }
    QString projectFilePath() const { return m_projectFilePath; }
    QString description() const;

    void syncRenamedVariable(const QString &oldName, const QString &newName);

    static QString stampText();

private:
    QDomElement generalProperties();

    PouInterfaceStore *m_store;
    Project *m_project = nullptr;
    QString m_projectFilePath;
    QString m_password;
    bool m_savingForBuild = false;
    QDomElement m_prjProperties;
};
