// The task list of the project's single resource.
#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <functional>

class PartlyReadFile;
class TaskConfig;

class TaskConfigManager : public QObject
{
    Q_OBJECT

public:
    explicit TaskConfigManager(QObject *parent = nullptr) : QObject(parent) { }
    ~TaskConfigManager() override;

    void createDefault(QDomElement resource);
    void load(QDomElement resource);
    void save();
    // Notes what of the tasks as read a save would not write back.
    void noteUnread(PartlyReadFile &notes) const;
    QList<TaskConfig *> tasks() const { return m_tasks; }
    TaskConfig *addTask(const QString &name, int type, const QString &interval, const QString &single);
    void removeTask(TaskConfig *task);
    void moveTaskUp(TaskConfig *task);
    void moveTaskDown(TaskConfig *task);
    bool taskNameExists(const QString &name) const;
    static bool isValidTaskName(const QString &name);
    bool isTaskNameUsable(const QString &name) const;
    QStringList interruptSources() const;

    // Where the interrupt sources come from: the project's BOOL variables, set by the project.
    void setBoolVariableSource(std::function<QStringList()> source) { m_boolVariables = std::move(source); }

private:
    void writeTasks(QDomElement &resource) const;
    QList<TaskConfig *> m_tasks;
    QDomElement m_resource;
    std::function<QStringList()> m_boolVariables;
};
