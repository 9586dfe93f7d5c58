/*
 * Checks how POU names are validated and made unique, and how the task model reads, edits and
 * saves the tasks of a resource. POU names are compared without regard to case, task names with
 * it. The task manager works on the resource element given to it by createDefault or load, and
 * save writes the edited tasks back into that element. Refused POU operations return false or
 * null, with the reason in the error string where the tests look at it.
 */
#include <gtest/gtest.h>

#include "project/TaskConfig.h"
#include "project/TaskConfigManager.h"
#include "TestSupport.h"
#include "project/plc_pou.h"

namespace {
std::unique_ptr<Project> projectWith(PouInterfaceStore &store, const QStringList &names)
{
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    // Removes the "main" that every new project brings, so the project holds exactly the given
    // names.
    p->deletePou(p->pouList().first());
    for (const QString &n : names)
        p->addCfcProgram(n);
    return p;
}
} // namespace

TEST(PouNaming, NewAndRename)
{
    PouInterfaceStore store;
    auto p = projectWith(store, {"main", "PUMP"});
    QString error;
    for (const char *ok : {"_a1", "Pump1"})
        EXPECT_TRUE(p->checkNewPouName(ok, &error)) << ok;
    for (const char *bad : {"1a", "a b", "a-b", ""}) {
        EXPECT_FALSE(p->checkNewPouName(bad, &error)) << bad;
        EXPECT_EQ(error, "Invalid name");
    }
    EXPECT_FALSE(p->checkNewPouName("MAIN", &error));
    EXPECT_EQ(error, "Object name already exist");
    // The new name comes first, the old one second. The POU's own name does not count as taken, so
    // changing only its case is allowed.
    EXPECT_TRUE(p->checkPouRename("Main", "main", &error));
    // "pump" collides with "PUMP", which belongs to another POU.
    EXPECT_FALSE(p->checkPouRename("pump", "main", &error));
    EXPECT_EQ(error, "Object name already exist");
}

TEST(PouNaming, UniqueNames)
{
    PouInterfaceStore store;
    struct Case
    {
        QStringList existing;
        QString name;
        QString expected;
    };
    // A free name is returned as it is. Otherwise a trailing "_number" is cut off and the first
    // free number from 1 is put on: "pump_1" becomes "pump_2", and "a" beside "a_1" and "a_3"
    // fills the gap with "a_2". Digits without an underscore belong to the name, so "pump2" gives
    // "pump2_1". "MAIN_1" also blocks "main_1".
    const QList<Case> cases = {
        {{"main", "pump_1"}, "main", "main_1"},
        {{"main", "pump_1"}, "pump_1", "pump_2"},
        {{"main", "pump_1"}, "Main", "Main_1"},
        {{"a", "a_1", "a_3"}, "a", "a_2"},
        {{"a_2", "a_5"}, "a_2", "a_1"},
        {{"y"}, "x", "x"},
        {{"pump2"}, "pump2", "pump2_1"},
        {{"Main", "MAIN_1"}, "main", "main_2"},
    };
    for (const Case &c : cases) {
        auto p = projectWith(store, c.existing);
        EXPECT_EQ(p->uniquePouName(c.name), c.expected) << c.name.toStdString();
    }
    // The base is text, not a pattern.
    auto p = projectWith(store, {"ab_1"});
    // setName takes a name that checkNewPouName would refuse. Read as a pattern, "a." would match
    // the "ab" of "ab_1" and the result would be "a._2".
    p->addCfcProgram("x")->setName("a.");
    EXPECT_EQ(p->uniquePouName("a."), "a._1");
}

TEST(TaskModel, DefaultAndSave)
{
    QDomDocument doc;
    QDomElement resource = doc.createElement("resource");
    doc.appendChild(resource);
    TaskConfigManager tasks;
    tasks.createDefault(resource);
    ASSERT_EQ(tasks.tasks().size(), 1);
    const TaskConfig *t0 = tasks.tasks().first();
    EXPECT_EQ(t0->name(), "task0");
    EXPECT_EQ(t0->m_type, 1);
    EXPECT_EQ(t0->m_interval, "T#20ms");
    EXPECT_EQ(t0->programs(), QStringList {"main"});

    tasks.tasks().first()->programsRef() = QStringList {"p", "q"};
    // An empty interval is replaced by the default T#20ms, while an empty source stays empty.
    TaskConfig *second = tasks.addTask("t2", TaskConfig::InterruptTask, "", "");
    EXPECT_TRUE(second->m_single.isEmpty());
    EXPECT_EQ(second->m_interval, "T#20ms");
    // The same program may be listed twice in a task; each entry becomes an instance of its own.
    second->programsRef() << "r"
                          << "r";
    tasks.save();
    QStringList instances;
    for (QDomElement t = resource.firstChildElement("task"); !t.isNull(); t = t.nextSiblingElement("task"))
        for (QDomElement i = t.firstChildElement(); !i.isNull(); i = i.nextSiblingElement())
            instances << t.attribute("name") + "/" + i.attribute("name") + "/" + i.attribute("typeName");
    // Instance numbers run on across the tasks, so the second task starts at instance2 and no name
    // occurs twice in the resource.
    EXPECT_EQ(instances, (QStringList {"task0/instance0/p", "task0/instance1/q", "t2/instance2/r", "t2/instance3/r"}));
    const QDomElement t2 = resource.lastChildElement("task");
    // An interrupt task is saved with its source even when that is empty, and its interval stays
    // in memory only.
    EXPECT_TRUE(t2.hasAttribute("single"));
    EXPECT_FALSE(t2.hasAttribute("interval"));
}

TEST(TaskModel, ReadingIsLenient)
{
    // Task "a" has both an interval and a source, and the interval wins. Its instances without a
    // type name are dropped. Task "only" has neither attribute and is left out, so two tasks
    // remain.
    QDomDocument doc = parseDocument(
        "<resource><task name=\"a\" interval=\"T#1s\" single=\"x\" priority=\"5\"><pouInstance typeName=\"\"/>"
        "<pouInstance name=\"i\"/><pouInstance typeName=\"p\"/></task><task name=\"only\"/>"
        "<task name=\"b\" single=\"go\" priority=\"1\"/></resource>");
    TaskConfigManager tasks;
    tasks.load(doc.documentElement());
    ASSERT_EQ(tasks.tasks().size(), 2);
    EXPECT_EQ(tasks.tasks().at(0)->m_type, 1);
    EXPECT_EQ(tasks.tasks().at(0)->programs(), QStringList {"p"});
    EXPECT_EQ(tasks.tasks().at(1)->m_type, 2);
    EXPECT_EQ(tasks.tasks().at(1)->m_single, "go");
    tasks.save();
    // Saving replaces the old elements, so "only" is gone from the document too.
    EXPECT_EQ(childTags(doc.documentElement()), (QStringList {"task", "task"}));
    const QDomElement a = doc.documentElement().firstChildElement();
    // The priority 5 and the instance names of the file are not kept; they are written anew.
    EXPECT_EQ(a.attribute("priority"), "0");
    EXPECT_FALSE(a.hasAttribute("single"));
    EXPECT_EQ(a.firstChildElement().attribute("name"), "instance0");
}

TEST(TaskModel, NamesAndOrder)
{
    for (const QString &ok : {QString("_a1"), QString("Task_2"), QString(100, 'a')})
        EXPECT_TRUE(TaskConfigManager::isValidTaskName(ok));
    // The limit is 100 characters. The name with a line feed at its end would pass a pattern
    // closed by a plain "$".
    for (const QString &bad :
        {QString(), QString("1a"), QString("a-b"), QString::fromUtf8("aä"), QString(101, 'a'), QString("a\n")})
        EXPECT_FALSE(TaskConfigManager::isValidTaskName(bad));
    TaskConfigManager tasks;
    TaskConfig *a = tasks.addTask("a", 1, "T#1s", "");
    TaskConfig *b = tasks.addTask("b", 1, "", "");
    EXPECT_TRUE(tasks.taskNameExists("a"));
    EXPECT_FALSE(tasks.taskNameExists("A"));
    EXPECT_FALSE(tasks.isTaskNameUsable("a"));
    tasks.moveTaskDown(a);
    EXPECT_EQ(tasks.tasks(), (QList<TaskConfig *> {b, a}));
    tasks.moveTaskUp(a);
    EXPECT_EQ(tasks.tasks().first(), a);
    a->programsRef() = QStringList {"x", "y", "z"};
    // Traced from x y z: moving index 2 up gives x z y, moving index 0 down gives z x y, and
    // removing index 5 does nothing, as there is no such entry.
    a->moveProgramUp(2);
    a->moveProgramDown(0);
    a->removeProgramAt(5);
    EXPECT_EQ(a->programs(), (QStringList {"z", "x", "y"}));
    tasks.removeTask(b);
    EXPECT_EQ(tasks.tasks().size(), 1);
    EXPECT_TRUE(tasks.interruptSources().isEmpty());
    // The sources are asked from this function at each call; without one the list is empty.
    tasks.setBoolVariableSource([] { return QStringList {"go"}; });
    EXPECT_EQ(tasks.interruptSources(), QStringList {"go"});
    tasks.setBoolVariableSource(nullptr);
    EXPECT_TRUE(tasks.interruptSources().isEmpty());
}

TEST(PouNaming, NewPouCommand)
{
    PouInterfaceStore store;
    auto p = projectWith(store, {"main"});
    QString error;
    EXPECT_EQ(p->addNewPou(5, 1, "Main", &error), nullptr);
    EXPECT_EQ(error, "Object name already exist");
    // Body type 3 is refused for POU type 3, while the same POU type with body type 1 is accepted
    // below.
    EXPECT_EQ(p->addNewPou(3, 3, "f", &error), nullptr);
    PlcPou *fb = p->addNewPou(4, 2, "Belt", &error);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->pouType(), 4u);
    EXPECT_EQ(fb->bodyManager()->bodyType(), 2);
    EXPECT_EQ(p->addNewPou(3, 1, "Calc", &error)->bodyManager()->bodyType(), 1);
    // "main", "Belt" and "Calc": the two refused calls left nothing behind.
    EXPECT_EQ(p->pouList().size(), 3);
}
