/*
 * Checks the variable lists from the naming of a new row to the XML it is saved as, and the search
 * for function blocks that contain each other. Rows mostly enter a list through addNamed, get
 * changed by the list's setters, and are written into a DOM element that has to be given with
 * setDomElement or loadXml before saving. Names from outside a list come from FakeEnvironment, and
 * Owner puts a global list's element into its resource. The XML tests compare both the text and
 * the identity of DOM nodes, because a save that changes nothing must leave the nodes in place.
 * The cycle tests feed DataTypeAov with lists whose rows have the names of other units as types.
 */
#include <gtest/gtest.h>

#include <QDomDocument>

#include <functional>
#include <memory>

#include "variables/DataTypeAov.h"
#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "variables/SystemVariableTableManagers.h"
#include "variables/Variable.h"
#include "variables/VariableXml.h"
#include "variables/VariableNameEnvironment.h"
#include "XmlCanonical.h"

namespace {
// The two lists are public so that a test can change them after a table has received the
// environment. The tables must ask again at each check and not keep a copy.
class FakeEnvironment : public VariableNameEnvironment
{
public:
    QStringList globals;
    QStringList blocks;
    QStringList globalVariableNames() const override { return globals; }
    QStringList blockNames() const override { return blocks; }
};

// createVariable may change the wanted name to a free one. Setting it again on the variable itself
// bypasses the list's checks, so a test can build rows with equal names. The row belongs to the
// list after insertion, and the returned pointer serves for further changes.
Variable *addNamed(VariableTableManager &table, const QString &name, const QString &cls = QString(),
    const QString &attribute = QStringLiteral("---"))
{
    Variable *v = table.createVariable(name);
    v->setName(name);
    // Without a class the row keeps the one its list gave it on creation, which differs between
    // the kinds of list.
    if (!cls.isEmpty())
        v->setVarClass(cls);
    v->setAttribute(attribute);
    table.insertVariable(v, -1);
    return v;
}

// A document with a single root. QDomElement is a handle to a shared node, so the elements
// returned by add() show later what a save has done to the tree, and they stand in the order they
// were added.
struct Resource
{
    QDomDocument doc;
    QDomElement resource;
    Resource()
    {
        resource = doc.createElement("resource");
        doc.appendChild(resource);
    }
    QDomElement add(const QString &tag)
    {
        QDomElement e = doc.createElement(tag);
        resource.appendChild(e);
        return e;
    }
};

// Stands in for the project side of a global list. The resource must be set before the list is
// saved, since attachVarsElement puts the element in front of all other elements there.
class Owner : public GlobalListOwner
{
public:
    QDomElement resource;
    void attachVarsElement(const QDomElement &e) override { resource.insertBefore(e, resource.firstChildElement()); }
    void removeVarTable(GlobalVariableTableManager *, const QDomElement &) override { }
};
} // namespace

// A free name is the stem plus the first unused number. Program lists count from 0 and global
// lists from 1, so the second unnamed row is NONAME0 in one and NONAME1 in the other.
TEST(VariableLists, UniqueNames)
{
    ProgramVariableTableManager program;
    Variable *a = program.createVariable(QString());
    EXPECT_EQ(a->name(), "NONAME");
    program.insertVariable(a);
    Variable *b = program.createVariable(QString());
    EXPECT_EQ(b->name(), "NONAME0");
    // A variable that was never inserted still belongs to the caller, who deletes it. Its name was
    // not reserved either, so it can be given out again.
    delete b;
    addNamed(program, "Motor12");
    // The digits at the end are cut off before counting, so "Motor12" leads to "Motor0" and not to
    // "Motor120" or "Motor13".
    Variable *c = program.createVariable("Motor12");
    EXPECT_EQ(c->name(), "Motor0");
    delete c;

    FakeEnvironment env;
    GlobalVariableTableManager global(nullptr);
    global.setNameEnvironment(&env);
    Variable *g = global.createVariable(QString());
    EXPECT_EQ(g->name(), "NONAME");
    global.insertVariable(g);
    Variable *h = global.createVariable(QString());
    EXPECT_EQ(h->name(), "NONAME1");
    delete h;
    // Other lists' names count, whatever their letter case.
    env.globals = QStringList {"noname1"};
    Variable *i = global.createVariable(QString());
    EXPECT_EQ(i->name(), "NONAME2");
    delete i;
    // No row is called INT, but the word is reserved, so it gets a number as if it were taken.
    Variable *j = global.createVariable("INT");
    EXPECT_EQ(j->name(), "INT1");
    delete j;
}

// A table function's rows are the only ones here that start without an address, and only functions
// and function blocks start with the class VAR.
TEST(VariableLists, CreatedDefaults)
{
    ProgramVariableTableManager program;
    FCVariableTableManager fc;
    FBVariableTableManager fb;
    GlobalVariableTableManager global(nullptr);
    struct Case
    {
        VariableTableManager *table;
        int ownerKind;
        QString varClass;
        QString address;
    };
    for (const Case &c : QList<Case> {
             {&program, 2, "", "AUTO"}, {&fc, 3, "VAR", ""}, {&fb, 3, "VAR", "AUTO"}, {&global, 1, "", "AUTO"}}) {
        // The variable is not inserted, so the test has to free it.
        std::unique_ptr<Variable> v(c.table->createVariable("x"));
        EXPECT_EQ(v->ownerKind(), c.ownerKind);
        EXPECT_EQ(v->type(), "BOOL");
        EXPECT_EQ(v->varClass(), c.varClass);
        EXPECT_EQ(v->storedAddress(), c.address);
        EXPECT_EQ(v->attribute(), "---");
    }
    IoMappingVariableTableManager io;
    FieldVariableTableManager field;
    ModbusDiagnosisManager diag(nullptr, nullptr);
    ExtendVariableTableManager ext;
    ProWorkingVariableTableManager work;
    // These lists have fixed contents: a row cannot be created by hand, and callers have to expect
    // a null pointer.
    for (VariableTableManager *t : QList<VariableTableManager *> {&io, &field, &diag, &ext, &work})
        EXPECT_EQ(t->createVariable("x"), nullptr);
    EXPECT_EQ(fb.columns(),
        (QList<VarColumn> {ClassColumn, NameColumn, TypeColumn, AddressColumn, ArrayColumn, InitValueColumn,
            AttributeColumn, DescriptionColumn}));
}

TEST(VariableLists, NameChecks)
{
    FakeEnvironment env;
    env.blocks = QStringList {"TON"};
    ProgramVariableTableManager program;
    program.setNameEnvironment(&env);
    addNamed(program, "a");
    addNamed(program, "b");
    QString error;
    EXPECT_FALSE(program.setName(0, "1abc", &error));
    EXPECT_EQ(error, "Illegal name!");
    // Another row's name in any letter case is taken; the row's own never counts.
    EXPECT_FALSE(program.setName(0, "B", &error));
    EXPECT_EQ(error, "Repeat name!");
    // The row is called "a" at this point, so changing only its letter case must not count as a
    // clash with itself.
    EXPECT_TRUE(program.setName(0, "A", &error));
    EXPECT_FALSE(program.setName(0, "ton", &error));
    EXPECT_FALSE(program.setName(0, "END_IF", &error));
    EXPECT_EQ(error, "\"END_IF\" is a keyword,it cannont be uesd.");
    // A block name is reported with the same message as a keyword, and the message quotes the name
    // as it was typed.
    EXPECT_FALSE(program.setName(0, "TON", &error));
    EXPECT_EQ(error, "\"TON\" is a keyword,it cannont be uesd.");
    EXPECT_TRUE(program.setName(0, "_a1", &error));
    EXPECT_EQ(program.variableAt(0)->name(), "_a1");

    // The list itself holds only "x", so a clash with "Speed" can come only from the names the
    // environment reports.
    env.globals = QStringList {"Speed"};
    GlobalVariableTableManager global(nullptr);
    global.setNameEnvironment(&env);
    addNamed(global, "x");
    for (const char *taken : {"Speed", "SPEED", "speed"}) {
        EXPECT_FALSE(global.setName(0, taken, &error));
        EXPECT_EQ(error, "Repeat name!");
    }
    for (const char *reserved : {"ton", "INT", "real", "IF", "end_var"}) {
        EXPECT_FALSE(global.setName(0, reserved, &error)) << reserved;
        EXPECT_TRUE(error.endsWith(" is a keyword,it cannont be uesd.")) << reserved;
    }
    // Short names like these are not reserved. Each pass renames the same row, so the name from
    // the pass before is free again.
    for (const char *usable : {"Level", "R", "T", "LD"})
        EXPECT_TRUE(global.setName(0, usable, &error)) << usable;
}

TEST(VariableLists, AListChecksTheBlockNamesOfTheEnvironmentItsOwnerGave)
{
    FakeEnvironment own;
    own.blocks = QStringList {"CTU"};
    ProgramVariableTableManager program;
    addNamed(program, "a");
    // Outside a project only the reserved words are taken.
    EXPECT_EQ(program.nameEnvironment(), nullptr);
    QString error;
    // With no environment there are no block names to respect, so CTU is usable, while INT below
    // stays refused as a reserved word.
    EXPECT_TRUE(program.setName(0, "CTU", &error));
    EXPECT_FALSE(program.setName(0, "INT", &error));
    program.setNameEnvironment(&own);
    EXPECT_EQ(program.nameEnvironment(), &own);
    EXPECT_TRUE(program.setName(0, "TON", &error));
    // The row is called TON by now, so the refusal comes from the block CTU in the given
    // environment and not from another row. TON was accepted just before because this environment
    // does not list it.
    EXPECT_FALSE(program.setName(0, "ctu", &error));
}

TEST(VariableLists, RenameAndAddresses)
{
    FBVariableTableManager fb;
    addNamed(fb, "a")->setAddress("%MW1.15");
    addNamed(fb, "a");
    // Both rows are called "a" and only the first is renamed. If no row matches, the call returns
    // false and changes nothing.
    EXPECT_TRUE(fb.renameVariable("a", "b"));
    EXPECT_EQ(fb.variableNames(), (QStringList {"b", "a"}));
    EXPECT_FALSE(fb.renameVariable("zz", "b"));
    // The first row does have an address, yet a function block's list reports none. The program's
    // list below does report its own, but leaves out "y", which still has the default AUTO.
    EXPECT_TRUE(fb.allAddresses().isEmpty());
    ProgramVariableTableManager program;
    addNamed(program, "x")->setAddress("%IX0.1");
    addNamed(program, "y");
    EXPECT_EQ(program.allAddresses(), QStringList {"%IX0.1"});
    // One hit is enough: "q" is not in the list and "y" is.
    EXPECT_TRUE(program.containsAnyName({"q", "y"}));
}

TEST(VariableLists, RowSettersChangeOneFieldAndReport)
{
    using Setter = bool (VariableTableManager::*)(int, const QString &, QString *);
    using Getter = QString (Variable::*)() const;
    struct Case
    {
        Setter set;
        Getter get;
        const char *text;
    };
    // Pairs each setter with the getter of the same field, so that one loop can check the same
    // contract for every column listed. A new column needs only a new line here.
    const Case cases[] = {
        {&VariableTableManager::setType, &Variable::type, "DINT"},
        {&VariableTableManager::setVarClass, &Variable::varClass, "VAR_TEMP"},
        {&VariableTableManager::setAddress, &Variable::address, "%MX0.4"},
        {&VariableTableManager::setDescription, &Variable::description, "belt speed"},
        {&VariableTableManager::setInitValue, &Variable::initValue, "7"},
    };
    for (const Case &c : cases) {
        ProgramVariableTableManager table;
        addNamed(table, "a");
        // -1 is no row, so it shows whether the signal came at all.
        int reported = -1;
        QObject::connect(&table, &VariableTableManager::variablePropertyChanged,
            [&reported](int row, Variable *) { reported = row; });
        // The error pointer may be null when the caller does not want the reason.
        EXPECT_TRUE((table.*c.set)(0, QString::fromLatin1(c.text), nullptr)) << c.text;
        EXPECT_EQ((table.variableAt(0)->*c.get)(), QString::fromLatin1(c.text));
        EXPECT_EQ(reported, 0) << c.text;
        reported = -1;
        // The table has one row, so row 1 is out of range: the setter must return false and send
        // no signal.
        EXPECT_FALSE((table.*c.set)(1, QStringLiteral("x"), nullptr)) << c.text;
        EXPECT_EQ(reported, -1) << c.text;
    }
}

// A string's length is 1 to 126 characters: typed in any case and spacing it is kept as
// STRING[n]; any other length is refused with the reason and the type stays as it was.
TEST(VariableLists, StringLengthsInTheTypeColumn)
{
    // The length is checked after spaces are removed and the word is put in capitals, so "string[
    // 126 ]" is kept as STRING[126]. The eleven-digit length is too big for a 32-bit number and
    // must be refused, not cut down to something in range.
    const struct
    {
        const char *typed, *kept; // kept empty: refused
    } cases[] = {
        {"STRING[1]", "STRING[1]"}, {"STRING[10]", "STRING[10]"}, {"string[ 126 ]", "STRING[126]"},
        {" STRING [5] ", "STRING[5]"}, {"STRING", "STRING"}, {"STRING[0]", ""}, {"STRING[127]", ""},
        {"STRING[-3]", ""}, {"STRING[]", ""}, {"STRING[ten]", ""}, {"STRING[99999999999]", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ProgramVariableTableManager table;
        addNamed(table, "s");
        QString error;
        const bool taken = table.setType(0, QString::fromLatin1(c.typed), &error);
        EXPECT_EQ(taken, *c.kept != 0);
        // BOOL is the type a new row starts with, so finding it here means that the refused text
        // left no trace.
        EXPECT_EQ(table.variableAt(0)->type(), *c.kept ? QString::fromLatin1(c.kept) : QStringLiteral("BOOL"));
        // On success the error text stays empty. On refusal it quotes the input as typed, with
        // only the outer spaces removed.
        EXPECT_EQ(error, *c.kept ? QString()
                                 : QStringLiteral("The type \"%1\" is refused: the length of a STRING is a whole "
                                                  "number from 1 to 126.").arg(QString::fromLatin1(c.typed).trimmed()));
    }
}

TEST(VariableLists, PouSectionsRoundTrip)
{
    QDomDocument doc;
    QDomElement iface = doc.createElement("interface");
    doc.appendChild(iface);
    QDomElement rt = doc.createElement("returnType");
    iface.appendChild(rt);
    ProgramVariableTableManager program;
    program.setDomElement(iface);
    addNamed(program, "a", "VAR_INPUT");
    addNamed(program, "b", "VAR_INPUT");
    addNamed(program, "c", "VAR");
    addNamed(program, "d", "VAR_INPUT");
    addNamed(program, "k", "VAR", "CONSTANT");
    // Neighbouring rows with the same class and attribute share a section, and a change of either
    // starts a new one. So a and b go into one inputVars, c into localVars, d into a second
    // inputVars and k into a constant localVars. Merging all inputs would lose the row order.
    program.saveXmlWithStack(3);

    QStringList tags;
    for (QDomElement e = iface.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    EXPECT_EQ(tags, (QStringList {"returnType", "inputVars", "localVars", "inputVars", "localVars", "localVars"}));
    const QDomElement constant = iface.childNodes().at(4).toElement();
    EXPECT_EQ(constant.attribute("constant"), "true");
    // The last section is added by the save and holds MSV, an array from 0 to the stack size
    // passed in, here 3.
    const QDomElement msv = iface.lastChildElement().firstChildElement();
    EXPECT_EQ(msv.attribute("name"), "MSV");
    const QDomElement dim = msv.firstChildElement("type").firstChildElement("array").firstChildElement("dimension");
    EXPECT_EQ(dim.attribute("lower"), "0");
    EXPECT_EQ(dim.attribute("upper"), "3");

    ProgramVariableTableManager back;
    back.loadXml(iface);
    // MSV is not read back as a row; otherwise it would appear in the table and be written twice
    // by the next save.
    EXPECT_EQ(back.variableNames(), (QStringList {"a", "b", "c", "d", "k"}));
    EXPECT_EQ(back.variableAt(3)->varClass(), "VAR_INPUT");
    // VAR is the default class of a program, so it comes back as an empty class.
    EXPECT_TRUE(back.variableAt(2)->varClass().isEmpty());
    EXPECT_EQ(back.variableAt(4)->attribute(), "CONSTANT");
    // Saving what was read gives the same interface again, and keeps its sections.
    const QString first = canonical(doc.documentElement());
    // Comparing QDomNode handles tests whether they refer to the same node, not whether the
    // contents are equal. This is how the test sees that a section was kept and not rebuilt with
    // the same text.
    const QDomNode section = iface.childNodes().at(1);
    back.saveXmlWithStack(3);
    EXPECT_EQ(canonical(doc.documentElement()), first);
    EXPECT_TRUE(iface.childNodes().at(1) == section);
    // What the table does not write is dropped, as by every save before.
    iface.firstChildElement("inputVars").firstChildElement().setAttribute("unknown", "1");
    ProgramVariableTableManager other;
    // loadXml does not keep the foreign attribute, but the section no longer matches what the
    // table would write. The save therefore replaces the node, and the text is the same as before
    // the attribute was added.
    other.loadXml(iface);
    other.saveXmlWithStack(3);
    EXPECT_EQ(canonical(doc.documentElement()), first);
    EXPECT_FALSE(iface.childNodes().at(1) == section);
}

// A save that would write what the sections hold leaves their nodes in place; any
// change of what the table would write, or of the sections in the document, writes them again.
TEST(VariableLists, PouSectionsKeptUntilWhatTheTableWritesChanges)
{
    QDomDocument doc;
    QDomElement iface = doc.createElement("interface");
    doc.appendChild(iface);
    // appendChild returns the node just added, so BOOL ends up inside returnType.
    iface.appendChild(doc.createElement("returnType")).appendChild(doc.createElement("BOOL"));
    ProgramVariableTableManager program;
    program.setDomElement(iface);
    addNamed(program, "a", "VAR_INPUT");
    addNamed(program, "t", "VAR");
    program.setReferencedVariables({{"t", {{"PT", "T#1s"}}}});
    // Takes a list of node handles. Two such lists are equal only if the same nodes stand in the
    // same order.
    const auto sections = [&iface] {
        QList<QDomNode> nodes;
        for (QDomNode n = iface.firstChild(); !n.isNull(); n = n.nextSibling())
            nodes << n;
        return nodes;
    };
    // Looks the variable up afresh on each call, since a save may have replaced the element found
    // earlier. It returns a null element if no section has the name.
    const auto variable = [&iface](const QString &name) {
        for (QDomElement s = iface.firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
            for (QDomElement v = s.firstChildElement("variable"); !v.isNull(); v = v.nextSiblingElement("variable"))
                if (v.attribute("name") == name)
                    return v;
        return QDomElement();
    };
    // The cases run in order on the same program and document, so each starts from what the one
    // before left. This is why the last case keeps the stack size 4: with 3 there would be a
    // second change besides the removed section.
    const struct
    {
        const char *change;
        std::function<void()> apply;
        int stack;
        std::function<bool()> written;
    } cases[] = {
        {"nothing", [] {}, 3, [] { return false; }},
        {"initial value", [&] { ASSERT_TRUE(program.setInitValue(0, "TRUE", nullptr)); }, 3,
         [&] { return variable("a").firstChildElement("initialValue").firstChildElement().attribute("value") == "TRUE"; }},
        {"comment", [&] { ASSERT_TRUE(program.setDescription(0, "speed", nullptr)); }, 3,
         [&] { return variable("a").firstChildElement("documentation").text() == "speed"; }},
        {"member value", [&] { program.setReferencedVariables({{"t", {{"PT", "T#2s"}}}}); }, 3,
         [&] {
             return variable("t").firstChildElement("initialValue").firstChildElement("structValue")
                        .firstChildElement("value").firstChildElement().attribute("value") == "T#2s";
         }},
        {"stack size", [] {}, 4,
         [&] {
             return variable("MSV").firstChildElement("type").firstChildElement("array").firstChildElement("dimension")
                        .attribute("upper") == "4";
         }},
        {"section removed in the document", [&] { iface.removeChild(iface.firstChildElement("inputVars")); }, 4,
         [&] { return !variable("a").isNull(); }},
    };
    // This first save creates the sections; without it even the case "nothing" would have
    // something to write.
    program.saveXmlWithStack(3);
    // The lists of used globals are the project's: they stand beside kept sections.
    QDomElement used = doc.createElement("externalVars");
    used.setAttribute("Type", usedGlobalsListType());
    iface.appendChild(used);
    for (const auto &c : cases) {
        const QList<QDomNode> before = sections();
        c.apply();
        program.saveXmlWithStack(c.stack);
        // Leaves out the first node, the return type, which is checked separately below.
        const bool rewritten = sections().mid(1) != before.mid(1);
        // One side is a std::string so that the texts are compared and not the addresses of two
        // literals.
        EXPECT_EQ(rewritten, c.change != std::string("nothing")) << c.change;
        if (c.change != std::string("nothing"))
            EXPECT_TRUE(c.written()) << c.change;
        EXPECT_EQ(iface.firstChild(), before.first()) << c.change; // the return type stays
    }
    // What was kept is what a table reading it writes.
    const QString kept = canonical(doc.documentElement());
    ProgramVariableTableManager back;
    back.loadXml(iface);
    // The member values are passed on separately, and the stack size must be the 4 of the last
    // case, or the new table would write something else.
    back.setReferencedVariables(program.referencedVariables());
    back.saveXmlWithStack(4);
    EXPECT_EQ(canonical(doc.documentElement()), kept);
}

// A new name is free among the rows as they are after each way a list changes them.
TEST(VariableLists, NewNamesFollowEveryChangeOfTheRows)
{
    QDomDocument doc;
    // The names in use are spread over two sections. NONAME, NONAME0 and NONAME1 are taken, which
    // leaves NONAME2 as the first free one.
    doc.setContent(QStringLiteral("<interface><localVars><variable name=\"NONAME\"/><variable name=\"NONAME0\"/>"
                                  "</localVars><inputVars><variable name=\"NONAME1\"/><variable name=\"Motor\"/>"
                                  "</inputVars></interface>"));
    ProgramVariableTableManager program;
    program.loadXml(doc.documentElement());
    // Asks for a name and throws the variable away, so that looking does not itself use up a name.
    const auto next = [&program] {
        std::unique_ptr<Variable> v(program.createVariable(QString()));
        return v->name();
    };
    // Holds the row between being taken out and put back; in that time no list owns it.
    Variable *taken = nullptr;
    const struct
    {
        const char *change;
        std::function<void()> apply;
        const char *expected;
    } steps[] = {
        {"loaded", [] {}, "NONAME2"},
        {"row renamed", [&] { ASSERT_TRUE(program.setName(1, QStringLiteral("Pump"), nullptr)); }, "NONAME0"},
        {"row taken", [&] { taken = program.takeVariableAt(0); }, "NONAME"},
        {"row put back", [&] { program.putVariableAt(taken, 0); }, "NONAME0"},
        {"renamed in another case", [&] { program.renameVariable(QStringLiteral("Pump"), QStringLiteral("noname0")); },
         "NONAME2"},
        {"row appended directly",
         [&] {
             // Appends to the container itself and calls none of the list's insert methods, so the
             // list is not told. A remembered set of names has to notice such a change as well.
             auto *v = new ProgramVariable;
             v->setName(QStringLiteral("NONAME2"));
             program.variables().append(v);
         },
         "NONAME3"},
        {"rows pasted",
         [&] { program.appendFromXml(QStringLiteral("<v><variable name=\"NONAME\"/><variable name=\"NONAME3\"/></v>")); },
         "NONAME5"},
        {"cleared", [&] { program.clearVariables(); }, "NONAME"},
    };
    // Each step works on the rows left by the one before. After "noname0", "NONAME1" and the
    // appended "NONAME2", the next free name is NONAME3. The pasted rows bring a NONAME that is
    // already taken, so the two of them use up 3 and 4, and NONAME5 follows.
    for (const auto &step : steps) {
        step.apply();
        EXPECT_EQ(next().toStdString(), step.expected) << step.change;
    }
}

TEST(VariableLists, StructuredInitialValue)
{
    QDomDocument doc;
    QDomElement iface = doc.createElement("interface");
    doc.appendChild(iface);
    FBVariableTableManager fb;
    fb.setDomElement(iface);
    Variable *t = addNamed(fb, "t1");
    t->setType("TON");
    // A plain initial value is set on purpose: the member values have to replace it, so that
    // exactly one initialValue element is written.
    t->setInitValue("x");
    fb.setReferencedVariables({{"t1", {{"PT", "T#1s"}, {"IN", "TRUE"}}}});
    fb.saveXml();
    const QDomElement init = iface.firstChildElement().firstChildElement().firstChildElement("initialValue");
    EXPECT_TRUE(init.nextSiblingElement("initialValue").isNull());
    // The members are written in the order of their names, so IN comes before PT although PT was
    // given first. A fixed order keeps repeated saves equal.
    const QDomElement first = init.firstChildElement("structValue").firstChildElement("value");
    EXPECT_EQ(first.attribute("member"), "IN");
    EXPECT_EQ(first.nextSiblingElement().attribute("member"), "PT");
    EXPECT_EQ(first.nextSiblingElement().firstChildElement().attribute("value"), "T#1s");
}

// Follows a global list into two places: its own element, which keeps all rows in order, and the
// shared sections of the resource, which hold the retained and constant rows.
TEST(VariableLists, GlobalListSharedSections)
{
    Resource r;
    Owner owner;
    owner.resource = r.resource;
    QDomElement list = r.add("globalVars");
    QDomElement task = r.add("task");
    GlobalVariableTableManager global(&owner);
    global.setDomElement(list);
    // The element has no name attribute, so the list gives itself one.
    EXPECT_EQ(global.tableName(), "GVL_1");
    addNamed(global, "P");
    addNamed(global, "R", QString(), "RETAIN");
    addNamed(global, "C", QString(), "CONSTANT");
    global.saveXml();

    const QDomElement saved = r.resource.firstChildElement();
    EXPECT_EQ(saved.tagName(), "globalVars");
    EXPECT_EQ(saved.attribute("Type"), "globalVars");
    EXPECT_EQ(saved.attribute("name"), "GVL_1");
    QStringList own;
    for (QDomElement e = saved.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        own << e.tagName() + ":" + e.attribute("name");
    // Rows with an attribute are entered as myVariable, which keeps their place in the list, while
    // the shared sections hold them as well.
    EXPECT_EQ(own, (QStringList {"variable:P", "myVariable:R", "myVariable:C"}));
    // Shared sections stand before the task.
    const QDomElement retain = saved.nextSiblingElement();
    EXPECT_EQ(retain.attribute("retain"), "true");
    EXPECT_EQ(retain.firstChildElement().attribute("name"), "R");
    const QDomElement constant = retain.nextSiblingElement();
    EXPECT_EQ(constant.attribute("constant"), "true");
    EXPECT_EQ(constant.nextSiblingElement(), task);

    // Reading needs no owner. The list's own element alone is enough to restore the three names
    // and the attribute of the constant.
    GlobalVariableTableManager back(nullptr);
    back.loadXml(saved);
    EXPECT_EQ(back.variableNames(), (QStringList {"P", "R", "C"}));
    EXPECT_EQ(back.variableAt(2)->attribute(), "CONSTANT");

    GlobalVariableTableManager empty(&owner);
    empty.setDomElement(r.add("globalVars"));
    empty.setTableName("GVL_2");
    empty.saveXml();
    // A list without rows is saved under another tag, and the owner has put it in front of the
    // list saved before.
    EXPECT_EQ(r.resource.firstChildElement().tagName(), "EmptyGlobalVars");
}

TEST(VariableLists, GlobalListSkipsForeignVariables)
{
    QDomDocument doc;
    // A row that belongs to an extension or to the I/O mapping is not this list's to show. The
    // mere presence of the mark decides, which is why "i" is skipped even though its isIoMapping
    // is "false". The constant in myVariable form is read like an ordinary row.
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<globalVars Type=\"globalVars\" name=\"GVL_3\"><variable name=\"a\"><type><INT/></type></variable>"
        "<variable name=\"s\" isExtendStatus=\"true\"><type><INT/></type></variable>"
        "<variable name=\"i\" isIoMapping=\"false\"><type><INT/></type></variable>"
        "<myVariable name=\"k\" constant=\"true\"><type><INT/></type></myVariable></globalVars>")));
    GlobalVariableTableManager global(nullptr);
    global.loadXml(doc.documentElement());
    EXPECT_EQ(global.tableName(), "GVL_3");
    EXPECT_EQ(global.variableNames(), (QStringList {"a", "k"}));
}

TEST(FixedLists, ContentsAndMarks)
{
    ExtendVariableTableManager ext;
    ext.resetVariables("A", 8, 0);
    // Replaces the rows of the first call. The last argument ends the name and picks the block in
    // the address, and the middle one is the first index: 10 and 1 give B_1 at %MB1.10 and its
    // error row at the next index, %MB1.11.
    ext.resetVariables("B", 10, 1);
    ASSERT_EQ(ext.variables().size(), 2);
    EXPECT_EQ(ext.variableAt(0)->name(), "B_1");
    EXPECT_EQ(ext.variableAt(0)->storedAddress(), "%MB1.10");
    EXPECT_EQ(ext.variableAt(1)->name(), "B_1_ERR");
    EXPECT_EQ(ext.variableAt(1)->storedAddress(), "%MB1.11");
    // A module type that is no identifier still names identifiers.
    ext.resetVariables("NX-E8DI", 8, 0);
    EXPECT_EQ(ext.variableAt(0)->name(), "NX_E8DI_0");
    EXPECT_EQ(ext.variableAt(1)->name(), "NX_E8DI_0_ERR");

    ProWorkingVariableTableManager work;
    work.resetVariables();
    // The second call must not add another row.
    work.resetVariables();
    ASSERT_EQ(work.variables().size(), 1);
    EXPECT_EQ(work.variableAt(0)->name(), "lastErrorCode");
    EXPECT_EQ(work.variableAt(0)->type(), "UINT");
    EXPECT_EQ(work.variableAt(0)->address(), "%MW1.15");

    Resource r;
    QDomElement io = r.add("globalVars");
    IoMappingVariableTableManager iot;
    iot.setDomElement(io);
    Variable in;
    in.setName("I0");
    in.setType("BOOL");
    in.setAddress("%IX0.0");
    // The I/O list has no class column to fill, so the class given here has to be gone after
    // setVariables.
    in.setVarClass("ignored");
    Variable kept = in;
    kept.setName("Q0");
    kept.setAttribute("RETAIN");
    iot.setVariables({in, kept});
    EXPECT_TRUE(iot.variableAt(0)->varClass().isEmpty());
    iot.saveXml();
    EXPECT_EQ(io.firstChildElement().attribute("isIoMapping"), "true");
    // The retained row Q0 is not written into the list's element but into a section of its own
    // right after it.
    EXPECT_EQ(io.childNodes().size(), 1);
    EXPECT_EQ(io.nextSiblingElement().attribute("retain"), "true");
    EXPECT_EQ(io.nextSiblingElement().firstChildElement().attribute("name"), "Q0");
}

TEST(FixedLists, DiagnosisInitialValue)
{
    struct Device : DiagnosisDevice
    {
        // Stays at -1 until the manager calls the device, which separates "never called" from the
        // value 0.
        int flag = -1;
        QString name() const override { return "dev"; }
        void setDiagnosisEnabled(int e) override { flag = e; }
    } device;
    ModbusDiagnosisManager diag(nullptr, &device);
    Variable v;
    v.setName("d");
    diag.setVariables({v});
    QString error;
    // "01" would equal 1 as a number, so the text itself is compared. A refused value must not
    // reach the device, as the check of its flag after the loop confirms.
    for (const char *bad : {"2", "", "01"}) {
        EXPECT_FALSE(diag.setInitValue(0, bad, &error));
        EXPECT_EQ(error, "Illegal value!");
    }
    EXPECT_EQ(device.flag, -1);
    EXPECT_TRUE(diag.setInitValue(0, "1", &error));
    EXPECT_EQ(device.flag, 1);
    EXPECT_EQ(diag.variableAt(0)->initValue(), "1");
}

namespace {
// Supplies the cycle search with made-up units. The infos hold plain pointers to the lists, so the
// shared pointers in tables have to live as long as the infos are in use.
struct FakePous : PouTypeSource
{
    QList<std::shared_ptr<FBVariableTableManager>> tables;
    QList<PouTypeInfo> infos;
    // Adds a unit with one variable for each type; fb tells whether it is a function block. The
    // variable names do not matter and are left to the list.
    void add(const QString &name, bool fb, const QStringList &types)
    {
        auto t = std::make_shared<FBVariableTableManager>();
        for (const QString &type : types) {
            Variable *v = t->createVariable(QString());
            v->setType(type);
            t->insertVariable(v);
        }
        tables << t;
        infos << PouTypeInfo {name, fb, t.get()};
    }
    QList<PouTypeInfo> pouTypeInfos() const override { return infos; }
};
} // namespace

TEST(DataTypeAov, FindsCycles)
{
    // Without a project there is nothing to search, and the result is empty.
    DataTypeAov aov;
    EXPECT_TRUE(aov.findCycles().isEmpty());
    struct Case
    {
        QList<std::tuple<QString, bool, QStringList>> pous;
        QList<QStringList> cycles;
    };
    // Only units on a loop are reported: in the fifth case A uses B but nothing leads back to A,
    // so the cycle is B and C. In the third, C is reached by two ways, which is no loop. In the
    // last, F and P are not function blocks, so a path through them does not count, and INT is no
    // unit at all.
    const QList<Case> cases = {
        {{{"A", true, {"A"}}}, {{"A"}}},
        {{{"A", true, {"B"}}, {"B", true, {"A"}}}, {{"A", "B"}}},
        {{{"P", false, {"A", "B"}}, {"A", true, {"C"}}, {"B", true, {"C"}}, {"C", true, {}}}, {}},
        {{{"A", true, {"B"}}, {"B", true, {"C"}}, {"C", true, {"A"}}}, {{"A", "B", "C"}}},
        {{{"A", true, {"B"}}, {"B", true, {"C"}}, {"C", true, {"B"}}}, {{"B", "C"}}},
        {{{"A", true, {"F", "P", "INT"}}, {"F", false, {"A"}}, {"P", false, {"A"}}}, {}},
    };
    for (const Case &c : cases) {
        FakePous pous;
        for (const auto &p : c.pous)
            pous.add(std::get<0>(p), std::get<1>(p), std::get<2>(p));
        // The units last for one pass only, so the new ones must be set before the search runs.
        aov.setProject(&pous);
        EXPECT_EQ(aov.findCycles(), c.cycles);
    }
    // Arrays count through their element type.
    FakePous pous;
    pous.add("A", true, {"B"});
    pous.add("B", true, {});
    ArrayDefine array;
    array.fromRanges({{0, 3}});
    // tables.last() is the list of B, so B now holds an array of A while A holds a B, which closes
    // the loop.
    Variable *v = pous.tables.last()->createVariable(QString());
    v->setType("A");
    v->setArrayDefine(array);
    pous.tables.last()->insertVariable(v);
    aov.setProject(&pous);
    EXPECT_EQ(aov.findCycles(), QList<QStringList> {(QStringList {"A", "B"})});
}
