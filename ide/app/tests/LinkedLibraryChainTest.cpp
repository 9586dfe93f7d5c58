// A program calling a block of a linked user library: the saved program part
// carries the block once, and the tools build it for the simulator.
#include "ShellFixture.h"
#include "SimulatorBuild.h"

#include "project/BodyManager.h"
#include "shell/ProgrammingMainWindow.h"
#include "project/Project.h"
#include "tree/ProjectManager.h"
#include "project/plc_pou.h"

#include <QDomDocument>
#include <QFileInfo>

namespace {

// A failed open ends only this helper, because ASSERT_TRUE returns from the function it stands in.
// That is also why the helper must return void. The text reaches the disk when the QFile goes out
// of scope, so the path can be read as soon as the call returns.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The fragment is parsed in a document of its own, so its root is deep-copied into the parent's
// document. The copy is not yet in the tree; the caller appends it. EXPECT_TRUE is used since
// ASSERT_TRUE cannot stand in a function that returns a value.
QDomElement fbdElement(QDomElement parent, const QString &xml)
{
    QDomDocument fragment;
    EXPECT_TRUE(fragment.setContent(xml));
    return parent.ownerDocument().importNode(fragment.documentElement(), true).toElement();
}

} // namespace

TEST_F(ShellTest, ProgramUsingALinkedBlockBuildsForTheSimulator)
{
    ProgrammingMainWindow *w = ShellEnv::window->programmingWindow();
    // The window comes from ShellEnv, not from this test, so it may still hold libraries. Removing
    // index 0 until the count is zero leaves Valves as the only one added below.
    while (w->libraryPane()->userLibraryCount() > 0)
        w->libraryPane()->removeUserLibrary(0, false);
    const QString source = dir.path() + QStringLiteral("/valves.poulib");
    writeFile(source,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><types><pous>"
              "<pou name=\"ValveOpen\" pouType=\"functionBlock\"><interface>"
              "<inputVars><variable name=\"IN\"><type><BOOL/></type></variable></inputVars>"
              "<outputVars><variable name=\"Q\"><type><BOOL/></type></variable></outputVars></interface>"
              "<body><ST><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">Q := NOT IN;</xhtml:p></ST></body>"
              "</pou></pous></types></project>");
    ASSERT_TRUE(w->libraryPane()->addUserLibrary(QStringLiteral("Valves"), source));

    const QString path = newProject(QStringLiteral("Valve"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    PlcPou *main = control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main"));
    ASSERT_NE(main, nullptr);
    // These names must match the diagram: Valve is the block's instanceName, Shut the
    // outVariable's expression. The type ValveOpen comes only from the library.
    main->addVariable(QStringLiteral("Valve"), QStringLiteral("ValveOpen"));
    main->addVariable(QStringLiteral("Shut"), QStringLiteral("BOOL"));
    QDomElement fbd = main->bodyManager()->bodyElement();
    ASSERT_EQ(fbd.tagName(), QStringLiteral("FBD"));
    // Each connection is stored at its receiving end as a refLocalId. Element 2 reads 1 and
    // element 3 reads Q of 2, so TRUE goes through ValveOpen into Shut.
    fbd.appendChild(fbdElement(fbd, QStringLiteral(
        "<inVariable localId=\"1\" height=\"30\" width=\"60\"><position x=\"40\" y=\"40\"/>"
        "<connectionPointOut><relPosition x=\"60\" y=\"15\"/></connectionPointOut><expression>TRUE</expression>"
        "</inVariable>")));
    fbd.appendChild(fbdElement(fbd, QStringLiteral(
        "<block localId=\"2\" typeName=\"ValveOpen\" instanceName=\"Valve\" height=\"60\" width=\"90\" "
        "executionOrderId=\"1\"><position x=\"160\" y=\"40\"/><inputVariables><variable formalParameter=\"IN\">"
        "<connectionPointIn><relPosition x=\"0\" y=\"30\"/><connection refLocalId=\"1\"/></connectionPointIn>"
        "</variable></inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"Q\">"
        "<connectionPointOut><relPosition x=\"90\" y=\"30\"/></connectionPointOut></variable></outputVariables>"
        "</block>")));
    fbd.appendChild(fbdElement(fbd, QStringLiteral(
        "<outVariable localId=\"3\" height=\"30\" width=\"60\" executionOrderId=\"2\"><position x=\"300\" y=\"55\"/>"
        "<connectionPointIn><relPosition x=\"0\" y=\"15\"/><connection refLocalId=\"2\" formalParameter=\"Q\"/>"
        "</connectionPointIn><expression>Shut</expression></outVariable>")));
    ASSERT_NO_FATAL_FAILURE(reopenWithEditedBody(control, QStringLiteral("main"), fbd));

    // Saved twice: the linked block once, marked, behind the project's own POUs.
    ASSERT_TRUE(control->saveOpenProject());
    ASSERT_TRUE(control->saveOpenProject());
    const QString folder = QFileInfo(path).absolutePath();
    // The whole list is compared, so a second save that added the block again would fail here with
    // a third name.
    EXPECT_EQ(savedPouNames(folder + QStringLiteral("/plc.xml")), QStringList({QStringLiteral("main"), QStringLiteral("ValveOpen*")}));

    const std::string B = (folder + QStringLiteral("/buildx86")).toStdString();
    QDir().mkpath(folder + QStringLiteral("/buildx86"));
    // The build reads plc.xml from disk, so the project must be saved first.
    ASSERT_NO_FATAL_FAILURE(simbuild::buildForSimulator((folder + QStringLiteral("/plc.xml")).toStdString(), B));
    const QByteArray st = readAll(folder + QStringLiteral("/buildx86/plc.st"));
    EXPECT_TRUE(st.contains("FUNCTION_BLOCK ValveOpen")) << st.constData();
    // The inVariable's expression stands directly as the argument of IN, and the call uses the
    // instance name, not the type.
    EXPECT_TRUE(st.contains("Valve(IN := TRUE);")) << st.constData();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/buildx86/plc.dll")));
    w->libraryPane()->removeUserLibrary(0, false);
    control->closeProject();
}
