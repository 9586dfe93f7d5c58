/*
 * Keeps the tasks of a resource element as owned TaskConfig objects and turns them into "task"
 * elements and back. load remembers the element it reads, and save replaces the tasks in it with
 * the list, so edits reach the XML only on save. noteUnread runs the same writer on a scratch
 * document and compares the result with the remembered element, so it tells about the file only
 * while the list is still as loaded.
 */
#include "TaskConfigManager.h"

#include <QRegularExpression>

#include "TaskConfig.h"
#include "foundation/MessageText.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/Utils.h"

TaskConfigManager::~TaskConfigManager() { qDeleteAll(m_tasks); }

void TaskConfigManager::createDefault(QDomElement resource)
{
    QDomElement task = xmlCreateElement(resource, QStringLiteral("task"));
    task.setAttribute(QStringLiteral("name"), QStringLiteral("task0"));
    task.setAttribute(QStringLiteral("priority"), 0);
    task.setAttribute(QStringLiteral("interval"), QStringLiteral("T#20ms"));
    QDomElement instance = xmlCreateElement(task, QStringLiteral("pouInstance"));
    instance.setAttribute(QStringLiteral("name"), QStringLiteral("instance0"));
    instance.setAttribute(QStringLiteral("typeName"), QStringLiteral("main"));
    // Reading the new element back fills the list through the usual path and sets m_resource for
    // later saves.
    load(resource);
}

void TaskConfigManager::load(QDomElement resource)
{
    m_resource = resource;
    for (QDomElement e = resource.firstChildElement(QStringLiteral("task")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("task"))) {
        auto *task = new TaskConfig;
        task->m_name = e.attribute(QStringLiteral("name"));
        // An interval wins when both attributes are present; noteUnread reports the event that is
        // dropped this way.
        if (e.hasAttribute(QStringLiteral("interval"))) {
            task->m_interval = e.attribute(QStringLiteral("interval"));
            task->m_type = TaskConfig::CyclicTask;
        } else if (e.hasAttribute(QStringLiteral("single"))) {
            task->m_single = e.attribute(QStringLiteral("single"));
            task->m_type = TaskConfig::InterruptTask;
        } else {
            // A task with neither attribute never enters the list, and as save removes every
            // "task" element, the next save drops it from the project.
            delete task;
            continue;
        }
        m_tasks.append(task);
        for (QDomElement p = e.firstChildElement(QStringLiteral("pouInstance")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("pouInstance"))) {
            const QString typeName = p.attribute(QStringLiteral("typeName"));
            if (!typeName.isEmpty())
                task->m_programs.append(typeName);
        }
    }
}

void TaskConfigManager::save()
{
    if (m_resource.isNull())
        return;
    xmlRemoveChildrenByTag(m_resource, QStringLiteral("task"));
    writeTasks(m_resource);
}

void TaskConfigManager::noteUnread(PartlyReadFile &notes) const
{
    // The scratch document takes the trial output, so the project's own element stays untouched.
    QDomDocument scratch;
    QDomElement resource = scratch.createElement(QStringLiteral("resource"));
    scratch.appendChild(resource);
    writeTasks(resource);
    // The instances' names are the IDE's own; a task's priority is always 0.
    QDomElement written = resource.firstChildElement(QStringLiteral("task"));
    // Walks the source tasks and the written ones in step, which works because load and writeTasks
    // both keep the order. With source tasks A, B, C where B has neither attribute, the written
    // ones are A and C: at B the names differ, B is noted and the walk ends, since the later pairs
    // no longer line up.
    for (QDomElement task = m_resource.firstChildElement(QStringLiteral("task")); !task.isNull();
         task = task.nextSiblingElement(QStringLiteral("task"))) {
        const QString name = quotedForMessage(task.attribute(QStringLiteral("name")));
        if (written.isNull() || written.attribute(QStringLiteral("name")) != task.attribute(QStringLiteral("name"))) {
            notes.notRead(QStringLiteral("the task \"%1\" has neither an interval nor an event, and it is not read").arg(name));
            return;
        }
        const QString priority = task.attribute(QStringLiteral("priority"), QStringLiteral("0"));
        if (priority.trimmed() != QLatin1String("0"))
            notes.notRead(QStringLiteral("the task \"%1\" has the priority \"%2\", which is not read")
                              .arg(name, quotedForMessage(priority)));
        if (task.hasAttribute(QStringLiteral("interval")) && task.hasAttribute(QStringLiteral("single")))
            notes.notRead(QStringLiteral("the task \"%1\" has both an interval and an event, and its event is not read").arg(name));
        // A collector of its own per task lets the task's name be put in front of the reason.
        PartlyReadFile one;
        one.compareWritten(task, written);
        if (!one.isWhole())
            notes.notRead(QStringLiteral("in the task \"%1\" %2").arg(name, one.reason()));
        written = written.nextSiblingElement(QStringLiteral("task"));
    }
}

void TaskConfigManager::writeTasks(QDomElement &resource) const
{
    // The counter runs on across tasks, which keeps instance names unique in the resource: a task
    // with two programs gets instance0 and instance1, and the next task starts at instance2.
    int counter = 0;
    for (const TaskConfig *t : m_tasks) {
        QDomElement task = xmlCreateElement(resource, QStringLiteral("task"));
        task.setAttribute(QStringLiteral("name"), t->m_name);
        task.setAttribute(QStringLiteral("priority"), 0);
        if (t->m_type == TaskConfig::CyclicTask)
            task.setAttribute(QStringLiteral("interval"), t->m_interval);
        else
            task.setAttribute(QStringLiteral("single"), t->m_single);
        for (const QString &program : t->m_programs) {
            QDomElement instance = xmlCreateElement(task, QStringLiteral("pouInstance"));
            instance.setAttribute(QStringLiteral("name"), QStringLiteral("instance%1").arg(counter++));
            instance.setAttribute(QStringLiteral("typeName"), program);
        }
    }
}

TaskConfig *TaskConfigManager::addTask(const QString &name, int type, const QString &interval, const QString &single)
{
    auto *task = new TaskConfig;
    task->m_name = name;
    task->m_type = type;
    if (type == TaskConfig::CyclicTask) {
        // An empty interval keeps the default of TaskConfig, T#20ms. For a task that is not cyclic
        // the interval argument is ignored.
        if (!interval.isEmpty())
            task->m_interval = interval;
    } else if (!single.isEmpty()) {
        task->m_single = single;
    }
    m_tasks.append(task);
    return task;
}

void TaskConfigManager::removeTask(TaskConfig *task)
{
    // Only a task found in the list is deleted, so a null or foreign pointer does nothing. After a
    // removal the caller's pointer is dangling.
    if (m_tasks.removeOne(task))
        delete task;
}

void TaskConfigManager::moveTaskUp(TaskConfig *task)
{
    const int i = m_tasks.indexOf(task);
    if (i > 0)
        m_tasks.swapItemsAt(i, i - 1);
}

void TaskConfigManager::moveTaskDown(TaskConfig *task)
{
    const int i = m_tasks.indexOf(task);
    if (i >= 0 && i < m_tasks.size() - 1)
        m_tasks.swapItemsAt(i, i + 1);
}

bool TaskConfigManager::taskNameExists(const QString &name) const
{
    for (const TaskConfig *t : m_tasks) {
        if (t->m_name == name)
            return true;
    }
    return false;
}

bool TaskConfigManager::isValidTaskName(const QString &name)
{
    // The pattern must match the whole name: an ASCII letter or underscore, then up to 99 letters,
    // digits or underscores, so 1 to 100 characters. "task_1" passes, "1task" and an empty name do
    // not.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z_][a-zA-Z0-9_]{0,99}")));
    return rule.match(name).hasMatch();
}

bool TaskConfigManager::isTaskNameUsable(const QString &name) const
{
    return !taskNameExists(name) && isValidTaskName(name);
}

QStringList TaskConfigManager::interruptSources() const
{
    // Calling an empty std::function would throw, hence the test for a source that was not set.
    return m_boolVariables ? m_boolVariables() : QStringList();
}
