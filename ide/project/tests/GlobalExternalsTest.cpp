// Globals a POU's body names are declared in its interface as externals at
// every save, and are no variables of the POU's own.
#include <gtest/gtest.h>

#include "project/GlobalExternals.h"
#include "foundation/XmlTextWriter.h"
#include "variables/GlobalVariableTableManager.h"
#include "project/VarBranchManagers.h"
#include "variables/Variable.h"
#include "variables/LocalVarTableManager.h"
#include "project/Project.h"
#include "project/PouInterfaceStore.h"
#include "TestSupport.h"
#include "foundation/Utils.h"
#include "project/plc_pou.h"

#include <memory>

namespace {

// The type becomes an empty element, "INT" giving <INT/>. Extra attributes go straight behind the
// name's closing quote, so they must start with a space.
QString variable(const QString &name, const QString &type, const QString &extra = {})
{
    return QStringLiteral("<variable name=\"%1\"%3><type><%2/></type></variable>").arg(name, type, extra);
}

// Variables and body are put in as raw XML without escaping. The four arguments are filled in at
// one pass, so a percent sign within a body is not taken for a place marker.
QString pou(const QString &name, const QString &kind, const QString &vars, const QString &body)
{
    return QStringLiteral("<pou name=\"%1\" pouType=\"%2\"><interface>%3</interface><body>%4</body></pou>")
        .arg(name, kind, vars, body);
}

// A ladder body: the networks and the text the editor generated from them.
QString st(const QString &text) { return "<LDD/><ST><xhtml:p><![CDATA[" + text + "]]></xhtml:p></ST>"; }

// The attribute decides the kind of external list: a "CONSTANT" global is expected in a list
// marked constant, while the default "---" leads to a plain one.
void addGlobal(GlobalVariableTableManager *table, const QString &name, const QString &type,
    const QString &attribute = "---")
{
    Variable *v = table->createVariable(name);
    v->setName(name);
    v->setType(type);
    v->setAttribute(attribute);
    table->insertVariable(v, -1);
}

// A new project with the globals of GVL_1 and the given POU.
std::unique_ptr<Project> projectWith(PouInterfaceStore &store, const QString &pouText)
{
    // The project comes with the POU "main", so the POU given here becomes the second and last
    // one.
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    GlobalVariableTableManager *gvl = project->globalRootManager()->tables().first();
    addGlobal(gvl, "Counter", "INT");
    addGlobal(gvl, "Limit", "INT", "CONSTANT");
    for (const char *name : {"DI0", "DI1", "DI2", "DO0", "DO1"})
        addGlobal(gvl, name, "BOOL");
    // The wrapper declares the xhtml prefix that ladder bodies use. It is dropped again, as only
    // its first child is taken over.
    const QDomDocument fragment = parseDocument(
        "<pous xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">" + pouText + "</pous>");
    // A DOM node belongs to the document that made it, so the POU is imported, with all its
    // children, before it is hung into the project.
    const QDomElement pou
        = project->document().importNode(fragment.documentElement().firstChildElement(), true).toElement();
    project->pousElement().appendChild(pou);
    // The element is already in the project's document when the model is built from it, so later
    // saves and the checks look at the same tree.
    EXPECT_NE(project->addPouFromXml(pou), nullptr);
    return project;
}

// "name:TYPE" of each external the project declared for the saved POU, with "const " for CONSTANT lists.
QStringList externals(const QDomElement &pouElement)
{
    QStringList out;
    const QDomElement iface = pouElement.firstChildElement("interface");
    // An interface can hold several externalVars lists, such as one for constants beside one for
    // the other globals, so all of them are walked.
    for (QDomElement list = iface.firstChildElement("externalVars"); !list.isNull();
         list = list.nextSiblingElement("externalVars")) {
        // Lists without this mark are the user's own declarations. Skipping them is why the "own"
        // case below expects DO1 alone and not Counter.
        if (list.attribute("Type") != "usedGlobals")
            continue;
        for (QDomElement v = list.firstChildElement("variable"); !v.isNull(); v = v.nextSiblingElement("variable"))
            out << (list.attribute("constant") == "true" ? "const " : "") + v.attribute("name") + ":"
                    + v.firstChildElement("type").firstChildElement().tagName();
    }
    return out;
}

// Reads the project's own document, so it shows the externals as they were at the last save.
QDomElement pouElement(const Project &project, const QString &name)
{
    return xmlFindChildElementByAttribute(project.pousElement(), "pou", "name", name);
}

} // namespace

TEST(GlobalExternals, BodiesDeclareTheGlobalsTheyName)
{
    struct Case
    {
        const char *what;
        QString pou;
        QStringList expected;
    };
    // In the ladder text di0 finds DI0 whatever its case and is listed in the global's spelling,
    // and DO0 is listed once though named twice. DI2 appears only as a member of x, DI1 and DO1
    // only in comments and strings, so none of them counts. In the diagram, the instance name DO1
    // counts like an expression.
    const QList<Case> cases = {
        {"ladder text: globals, not locals, members, literals, comments or strings",
            pou("prog", "program", "<localVars>" + variable("Local1", "BOOL") + variable("x", "INT") + "</localVars>",
                "<LD/>"
                    + st("DO0 := (di0 OR DO0) AND NOT Local1;\n(* DI1 *) // DO1\nx.DI2 := 'DO1' = \"DI1\";\n"
                         "Counter := Counter + Limit; t := T#1s; y := %IX0.1;")),
            {"DO0:BOOL", "Counter:INT", "DI0:BOOL", "const Limit:INT"}},
        {"diagram expressions and block instances",
            pou("cfc", "functionBlock", "",
                "<FBD><inVariable localId=\"1\"><expression>DI2</expression></inVariable>"
                "<outVariable localId=\"2\"><expression>Counter</expression></outVariable>"
                "<block localId=\"3\" typeName=\"CTU\" instanceName=\"DO1\"/></FBD>"),
            {"DI2:BOOL", "DO1:BOOL", "Counter:INT"}},
        {"a global the user declared external already is left to the user",
            pou("own", "program", "<externalVars>" + variable("Counter", "INT") + "</externalVars>",
                st("Counter := Counter + 1; DO1 := TRUE;")),
            {"DO1:BOOL"}},
        {"functions reach no globals", pou("fn", "function", "", st("fn := DI0;")), {}},
        {"a name that is no global is left to the compiler", pou("other", "program", "", st("Nowhere := 1;")), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PouInterfaceStore store;
        std::unique_ptr<Project> project = projectWith(store, c.pou);
        ASSERT_EQ(project->pouList().size(), 2);
        // "main" names no global, and nothing has been saved yet.
        EXPECT_EQ(externals(pouElement(*project, "main")), QStringList());
        const QString name = project->pouList().last()->name();
        // Taken before the save, to compare with what the reloaded project shows as the POU's
        // variables.
        const QStringList before = project->pouList().last()->variableTableManager()->variableNames();
        project->save();
        QStringList got = externals(pouElement(*project, name));
        QStringList want = c.expected;
        // Both sides are sorted, so the order in which the externals are written is not part of
        // the check.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
        // Saved twice, the same document; read back, the POU has only its own variables.
        const QString once = canonical(project->document());
        // A second save has to replace the externals of the first; adding to them would change the
        // document.
        project->save();
        EXPECT_EQ(canonical(project->document()).toStdString(), once.toStdString());
        // Copies of a QDomDocument share their nodes, so a deep clone is loaded to keep the two
        // projects apart.
        std::unique_ptr<Project> again(Project::load(project->document().cloneNode(true).toDocument(), nullptr, &store));
        ASSERT_EQ(again->pouList().size(), 2);
        // The reloaded interface does contain the externals; they must not come back as variables
        // of the POU.
        EXPECT_EQ(again->pouList().last()->variableTableManager()->variableNames(), before);
    }
}

TEST(GlobalExternals, FollowTheBodyAndTheGlobalLists)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> project = projectWith(store, pou("prog", "program", "", st("DO0 := DI0;")));
    project->save();
    EXPECT_EQ(externals(pouElement(*project, "prog")), (QStringList {"DI0:BOOL", "DO0:BOOL"}));
    // The global gone from its list, its external goes with the next save.
    GlobalVariableTableManager *gvl = project->globalRootManager()->tables().first();
    // The body still says DI0, but no global has that name any more, so only DO0 is left to
    // declare.
    gvl->removeVariableAt(gvl->variableNames().indexOf("DI0"));
    project->save();
    EXPECT_EQ(externals(pouElement(*project, "prog")), QStringList {"DO0:BOOL"});
}

// A body element its owner stamps is read once a stamp: while the stamp stays, what
// it names stays, and the globals and the POU's own variables are matched afresh.
TEST(GlobalExternals, StampedBodiesAreReadOnceAStamp)
{
    // No Project is needed here: writeAll works on the POU elements and the configuration alone.
    // Shared and Other are globals, while Mine starts out as a local of the POU.
    QDomDocument document = parseDocument(
        "<project><pous>"
        + pou("prog", "program", "<localVars>" + variable("Mine", "INT") + "</localVars>",
              "<FBD><inVariable localId=\"1\"><expression>Shared</expression></inVariable>"
              "<inVariable localId=\"2\"><expression>Mine</expression></inVariable></FBD>")
        + "</pous><configuration><globalVars>" + variable("Shared", "INT") + variable("Other", "BOOL")
        + "</globalVars></configuration></project>");
    const QDomElement pous = document.documentElement().firstChildElement("pous");
    QDomElement configuration = document.documentElement().firstChildElement("configuration");
    const QDomElement prog = pous.firstChildElement("pou");
    const QDomElement fbd = prog.firstChildElement("body").firstChildElement("FBD");
    QDomElement expression = fbd.firstChildElement().firstChildElement("expression");
    // Carries the names read from a body from one save to the next, so it has to live outside the
    // lambda.
    StampedBodyNames stamped;
    // The order matters: begin opens a round, the stamps of that round follow, and writeAll then
    // uses them. A stamp does not last into the next round, so it is given again each time.
    const auto save = [&](quint64 stamp) {
        stamped.begin();
        stamped.stamp(fbd, stamp);
        GlobalExternals::writeAll(pous, configuration, &stamped);
        return externals(prog);
    };
    const quint64 first = XmlKeptElements::newStamp();
    EXPECT_EQ(save(first), QStringList {"Shared:INT"});
    // Changed past its owner: the stamp says nothing changed.
    expression.firstChild().setNodeValue("Other");
    EXPECT_EQ(save(first), QStringList {"Shared:INT"});
    // A new stamp makes the body be read again, and the change made above is seen only now.
    EXPECT_EQ(save(XmlKeptElements::newStamp()), QStringList {"Other:BOOL"});
    const quint64 kept = XmlKeptElements::newStamp();
    expression.firstChild().setNodeValue("Mine");
    // Both expressions now name Mine, which is a local, so there is nothing to declare.
    EXPECT_EQ(save(kept), QStringList());
    // The POU's own variable goes, a global of its name comes: the same body uses the global.
    QDomElement locals = prog.firstChildElement("interface").firstChildElement("localVars");
    locals.removeChild(locals.firstChildElement("variable"));
    // DINT differs from the INT of the removed local, so the result shows that the type comes from
    // the new global.
    const QDomDocument global = parseDocument(variable("Mine", "DINT"));
    configuration.firstChildElement("globalVars").appendChild(document.importNode(global.documentElement(), true));
    // The stamp is the same as before and the body is not read again; only the match of its names
    // against locals and globals has changed.
    EXPECT_EQ(save(kept), QStringList {"Mine:DINT"});
    // Takes away the global just appended, which is the last one in the list. Mine then matches
    // nothing, and its external goes too.
    configuration.firstChildElement("globalVars").removeChild(
        configuration.firstChildElement("globalVars").lastChildElement("variable"));
    EXPECT_EQ(save(kept), QStringList());
    // Unstamped elements are read at every write.
    stamped.begin();
    // This round has no stamp for the diagram, so the names kept under the earlier stamp are not
    // used and the edit shows at once.
    expression.firstChild().setNodeValue("Shared");
    GlobalExternals::writeAll(pous, configuration, &stamped);
    EXPECT_EQ(externals(prog), QStringList {"Shared:INT"});
}
