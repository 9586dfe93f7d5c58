// A project whose files the IDE reads only in part: the project file's configuration
// with what it does not know at each depth, and variables' comments in plc.xml in the
// forms other tools write. What is read opens; what is not is kept beside its file
// when the project opens, before any save, and the user told once.
#include "ShellFixture.h"

#include "project/Project.h"
#include "project/plc_pou.h"
#include "tree/ProjectManager.h"
#include "variables/LocalVarTableManager.h"
#include "variables/Variable.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString keptWarning(const QString &file, const QString &reason)
{
    return QStringLiteral("warning|The file \"%1\" could not be read whole (%2); it is kept as \"%1.unread\", and a "
                          "save writes only what was read.")
        .arg(file, reason);
}

// The element the path of child indices leads to from element.
QDomElement elementAt(QDomElement element, const QList<int> &path)
{
    for (int index : path) {
        element = element.firstChildElement();
        for (int i = 0; i < index && !element.isNull(); ++i)
            element = element.nextSiblingElement();
    }
    return element;
}

// The description of main's variable of that name, "<none>" without one.
QString mainVariableComment(MainProcessControl *control, const QString &name)
{
    PlcPou *main = control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main"));
    if (!main)
        return QStringLiteral("<none>");
    for (const Variable *v : main->variableTableManager()->variablesRef())
        if (v->name() == name)
            return v->description();
    return QStringLiteral("<none>");
}

} // namespace

// The project file as the IDE writes it, with an element and an attribute it does not
// know put in at each depth of its configuration, below each of its children: the
// project opens, the file is kept as it was, and the warning names what was not read.
TEST_F(ShellTest, AProjectFileWithUnknownConfigurationPartsIsKeptWhenOpened)
{
    const QString path = newProject(QStringLiteral("Config"), QStringLiteral("NOXA-3DE-24164"));
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
    control->closeProject();
    const QDomDocument document = readXml(path);
    const QDomElement configuration = document.documentElement().firstChildElement(QStringLiteral("configuration"));
    // The configuration, each of its children and the first element at each depth below each.
    QList<QList<int>> places{{}};
    for (int k = 0; !elementAt(configuration, {k}).isNull(); ++k)
        for (QList<int> down{k}; !elementAt(configuration, down).isNull(); down << 0)
            places << down;
    ASSERT_GE(places.size(), 12);

    // Nothing of it is unknown as written: it opens without a word.
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
    control->closeProject();

    for (const QList<int> &place : places) {
        for (const bool attribute : {false, true}) {
            QDomDocument changed = document.cloneNode(true).toDocument();
            QDomElement target =
                elementAt(changed.documentElement().firstChildElement(QStringLiteral("configuration")), place);
            ASSERT_FALSE(target.isNull());
            const QString where = target.tagName();
            SCOPED_TRACE(QStringLiteral("%1 in %2 at depth %3").arg(attribute ? "attribute" : "element", where)
                             .arg(place.size()).toStdString());
            if (attribute)
                target.setAttribute(QStringLiteral("noxaNote"), QStringLiteral("mine"));
            else
                target.appendChild(changed.createElement(QStringLiteral("noxaNote")));
            const QByteArray file = changed.toByteArray(1);
            writeFile(path, file);
            ShellEnv::warnings.clear();
            control->openProjectFile(path);
            ASSERT_TRUE(control->isProjectOpen());
            const QString reason = attribute
                ? QStringLiteral("it holds the attribute \"noxaNote\" on \"%1\", which is not read").arg(where)
                : QStringLiteral("it holds the element \"noxaNote\" in \"%1\", which is not read").arg(where);
            EXPECT_EQ(ShellEnv::warnings, QStringList{keptWarning(QStringLiteral("Config.vantrelprj"), reason)});
            EXPECT_EQ(readAll(path + QStringLiteral(".unread")), file);
            EXPECT_EQ(readAll(path), file);
            // A save writes what was read, and keeps nothing more.
            ASSERT_TRUE(control->saveOpenProject());
            EXPECT_EQ(ShellEnv::warnings.size(), 1);
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".unread.1")));
            EXPECT_FALSE(readAll(path).contains("noxaNote"));
            control->closeProject();
            ASSERT_TRUE(QFile::remove(path + QStringLiteral(".unread")));
        }
    }
}

// A variable's comment as the IDE writes it (CDATA), as other tools write it (plain
// text in its paragraph, or without one): read, kept through a save and read again.
// A comment with markup, or an element a variable does not hold, keeps plc.xml beside
// itself when the project opens.
TEST_F(ShellTest, VariableCommentsInEveryFormSurviveOpenAndSave)
{
    const QString path = newProject(QStringLiteral("Comments"), QStringLiteral("NOXA-1DN-08042"));
    ASSERT_TRUE(control->isProjectOpen());
    control->closeProject();
    const QString folder = QFileInfo(path).absolutePath();
    const QString plcXml = folder + QStringLiteral("/plc.xml");
    const QByteArray plain = readAll(plcXml);
    struct Case
    {
        const char *what;
        QByteArray variable; // inside main's local variables
        const char *comment; // as read
        const char *reason;  // what was not read, none when all of it was
    };
    const Case cases[] = {
        {"CDATA", "<documentation><xhtml:p><![CDATA[Speed <setpoint>]]></xhtml:p></documentation>",
         "Speed <setpoint>", nullptr},
        {"plain text", "<documentation><xhtml:p>Speed &amp; direction</xhtml:p></documentation>", "Speed & direction",
         nullptr},
        {"plain text on lines",
         "<documentation>\n  <xhtml:p>Speed of the belt</xhtml:p>\n  </documentation>", "Speed of the belt", nullptr},
        {"text and CDATA", "<documentation><xhtml:p>Speed <![CDATA[<rpm>]]></xhtml:p></documentation>", "Speed <rpm>",
         nullptr},
        {"text without a paragraph", "<documentation>Speed</documentation>", "Speed", nullptr},
        {"markup in the paragraph", "<documentation><xhtml:p>Speed <xhtml:b>now</xhtml:b></xhtml:p></documentation>",
         "Speed now", "the comment of the variable \"speed\" holds more than text, which is not read"},
        {"two paragraphs", "<documentation><xhtml:p>Speed</xhtml:p><xhtml:p>rpm</xhtml:p></documentation>", "Speedrpm",
         "the comment of the variable \"speed\" holds more than text, which is not read"},
        {"an element of another tool", "<addData><data name=\"x\"/></addData>", "",
         "the variable \"speed\" holds the element \"addData\", which is not read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray file = plain;
        const QByteArray declared =
            "<localVars><variable name=\"speed\"><type><INT/></type>" + c.variable + "</variable></localVars>";
        if (file.contains("<interface/>")) {
            file.replace("<interface/>", "<interface>" + declared + "</interface>");
        } else {
            ASSERT_TRUE(file.contains("<interface>"));
            file.replace("<interface>", "<interface>" + declared);
        }
        if (!file.contains("xmlns:xhtml"))
            file.replace("<project ", "<project xmlns:xhtml=\"http://www.w3.org/1999/xhtml\" ");
        writeFile(plcXml, file);
        ShellEnv::warnings.clear();
        control->openProjectFile(path);
        ASSERT_TRUE(control->isProjectOpen());
        EXPECT_EQ(mainVariableComment(control, QStringLiteral("speed")), QLatin1String(c.comment));
        if (c.reason) {
            EXPECT_EQ(ShellEnv::warnings, QStringList{keptWarning(QStringLiteral("plc.xml"), QLatin1String(c.reason))});
            EXPECT_EQ(readAll(plcXml + QStringLiteral(".unread")), file);
            EXPECT_EQ(readAll(plcXml), file);
        } else {
            EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(plcXml + QStringLiteral(".unread")));
        }
        // Saved and opened again: the comment is the same, and the file reads whole.
        ASSERT_TRUE(control->saveOpenProject());
        control->closeProject();
        const int warned = ShellEnv::warnings.size();
        control->openProjectFile(path);
        ASSERT_TRUE(control->isProjectOpen());
        EXPECT_EQ(mainVariableComment(control, QStringLiteral("speed")), QLatin1String(c.comment));
        EXPECT_EQ(ShellEnv::warnings.size(), warned);
        control->closeProject();
        QFile::remove(plcXml + QStringLiteral(".unread"));
    }
}

// A POU whose name cannot be stored as it stands ("../../evil_pou") is not rewritten into
// another name its task would not know: from plc.xml it is not taken and its element is
// saved as read, from the clipboard it is not pasted; the user is told why each time.
TEST_F(ShellTest, APouNameThatCannotBeStoredIsRefusedWithTheReason)
{
    const QString path = newProject(QStringLiteral("Names"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    control->closeProject();
    const QString plcXml = QFileInfo(path).absolutePath() + QStringLiteral("/plc.xml");
    QByteArray file = readAll(plcXml);
    const int start = file.indexOf("<pou ");
    const int end = file.indexOf("</pou>", start);
    ASSERT_TRUE(start >= 0 && end > start);
    QByteArray evil = file.mid(start, end + 6 - start);
    const int name = evil.indexOf("name=\"");
    ASSERT_GE(name, 0);
    evil.replace(name, evil.indexOf('"', name + 6) + 1 - name, "name=\"../../evil_pou\"");
    file.insert(end + 6, evil);
    writeFile(plcXml, file);

    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_EQ(takeWarnings(), QStringList(QStringLiteral("warning|The POU \"../../evil_pou\" is not taken, since a POU "
                                                         "name is a letter or \"_\" followed by letters, digits and "
                                                         "\"_\".\nplc.xml keeps it as it stands.")));
    ProjectManager *tree = control->getAppManager()->getProjectManager();
    for (PlcPou *pou : tree->project()->pouList())
        EXPECT_FALSE(pou->name().contains(QLatin1String("evil_pou"))) << pou->name().toStdString();
    EXPECT_EQ(readAll(plcXml), file);

    // Pasted from the clipboard: refused, told, nothing added.
    const int pous = tree->project()->pouList().size();
    auto *data = new QMimeData;
    data->setData(QStringLiteral("CopyPou"), "<root>" + evil + "</root>");
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(tree->pastePou(), nullptr);
    EXPECT_EQ(takeWarnings(), QStringList("Warning|The POU \"../../evil_pou\" is not taken, since a POU name is a "
                                          "letter or \"_\" followed by letters, digits and \"_\"."));
    EXPECT_EQ(tree->project()->pouList().size(), pous);
    QGuiApplication::clipboard()->clear();

    // Saved, the file holds the POU under its own name still, and no rewritten one.
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_TRUE(readAll(plcXml).contains("name=\"../../evil_pou\""));
    EXPECT_FALSE(readAll(plcXml).contains("______evil_pou"));
    EXPECT_TRUE(takeWarnings().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(plcXml + QStringLiteral(".unread")));
    control->closeProject();
}

namespace {

// main's plc.xml of a new project, with declared put into main's interface and pous into
// the POUs.
QByteArray withMain(QByteArray file, const QByteArray &declared, const QByteArray &pous = QByteArray())
{
    if (file.contains("<interface/>"))
        file.replace("<interface/>", "<interface>" + declared + "</interface>");
    else
        file.replace("<interface>", "<interface>" + declared);
    if (!file.contains("xmlns:xhtml"))
        file.replace("<project ", "<project xmlns:xhtml=\"http://www.w3.org/1999/xhtml\" ");
    file.replace("</pous>", pous + "</pous>");
    return file;
}

const Variable *mainVariable(MainProcessControl *control, const QString &name)
{
    PlcPou *main = control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main"));
    if (!main)
        return nullptr;
    for (const Variable *v : main->variableTableManager()->variablesRef())
        if (v->name() == name)
            return v;
    return nullptr;
}

} // namespace

// What plc.xml holds that the IDE does not read keeps the file beside itself when the
// project opens, named in the warning: a POU whose body the IDE does not know (a misspelt
// one) that would be missing from the tree, a variable's attribute, a string length it
// cannot take, what a save would not write back of a body, an interface or a task. What it reads it writes back: a POU's comment as plain text.
TEST_F(ShellTest, PlcXmlPartsTheIdeDoesNotReadAreKeptAndNamed)
{
    const QString path = newProject(QStringLiteral("Parts"), QStringLiteral("NOXA-1DN-08042"));
    ASSERT_TRUE(control->isProjectOpen());
    control->closeProject();
    const QString plcXml = QFileInfo(path).absolutePath() + QStringLiteral("/plc.xml");
    const QByteArray plain = readAll(plcXml);
    const QByteArray pou = "<pou name=\"Other\" pouType=\"program\"><interface/><Body><ST><xhtml:p><![CDATA[;]]>"
                           "</xhtml:p></ST></Body></pou>";
    // main's CFC body with an adder whose parts are given.
    const auto withBlock = [&plain](const QByteArray &pin, const QByteArray &inside) {
        const QByteArray block = "<block localId=\"1\" typeName=\"ADD\" width=\"70\" height=\"80\" executionOrderId=\"1\">"
                                 "<position x=\"100\" y=\"40\"/><inputVariables><variable formalParameter=\"IN1\""
            + pin + "><connectionPointIn><relPosition x=\"0\" y=\"30\"/></connectionPointIn></variable>"
                    "<variable formalParameter=\"IN2\"><connectionPointIn/></variable></inputVariables><inOutVariables/>"
                    "<outputVariables><variable formalParameter=\"OUT\"><connectionPointOut/></variable>"
                    "</outputVariables>"
            + inside + "</block>";
        QByteArray file = plain;
        if (file.contains("<FBD/>"))
            file.replace("<FBD/>", "<FBD>" + block + "</FBD>");
        else
            file.replace("<FBD>", "<FBD>" + block);
        return file;
    };
    const auto replaced = [&plain](const QByteArray &what, const QByteArray &with) {
        QByteArray file = plain;
        return file.replace(what, with);
    };
    // The global list GVL_1 holding what is given.
    const auto withGlobals = [&plain](const QByteArray &content) {
        QByteArray file = plain;
        const int from = file.indexOf("<EmptyGlobalVars");
        const int to = file.indexOf("/>", from);
        if (from < 0 || to < 0)
            return file;
        return file.replace(from, to + 2 - from,
            "<globalVars Type=\"globalVars\" name=\"GVL_1\"><variable name=\"g\"><type><INT/></type></variable>"
                + content + "</globalVars>");
    };
    const struct
    {
        const char *what;
        QByteArray file;
        const char *reason;
    } cases[] = {
        {"a misspelt body", withMain(plain, QByteArray(), pou),
            "the POU \"Other\" has no body the IDE reads, and it is not opened"},
        {"an attribute of another tool",
            withMain(plain, "<localVars><variable name=\"v\" globalId=\"g7\"><type><INT/></type></variable>"
                            "</localVars>"),
            "the variable \"v\" holds the attribute \"globalId\", which is not read"},
        {"a string length out of range",
            withMain(plain, "<localVars><variable name=\"s\"><type><string length=\"500\"/></type></variable>"
                            "</localVars>"),
            "the value \"500\" of \"length\" is not read"},
        {"an unknown element inside a block", withBlock(QByteArray(), "<note>mine</note>"),
            "in the body of the POU \"main\" it holds the element \"note\" in \"block\", which is not read"},
        {"an attribute on a block's pin", withBlock(" edge=\"rising\"", QByteArray()),
            "in the body of the POU \"main\" it holds the attribute \"edge\" on \"variable\", which is not read"},
        {"an attribute on a variable section",
            withMain(plain, "<localVars persistent=\"true\"><variable name=\"v\"><type><INT/></type></variable>"
                            "</localVars>"),
            "in the interface of the POU \"main\" it holds the attribute \"persistent\" on \"localVars\", which is not "
            "read"},
        {"an element in a variable section",
            withMain(plain, "<localVars><variable name=\"v\"><type><INT/></type></variable><addData/></localVars>"),
            "in the interface of the POU \"main\" it holds the element \"addData\" in \"localVars\", which is not read"},
        {"a task's priority", replaced("priority=\"0\"", "priority=\"5\""),
            "the task \"task0\" has the priority \"5\", which is not read"},
        {"an element in a task", replaced("</task>", "<addData/></task>"),
            "in the task \"task0\" it holds the element \"addData\" in \"task\", which is not read"},
        {"an element in a global list", withGlobals("<addData/>"),
            "the global variable list \"GVL_1\" holds the element \"addData\", which is not read"},
        {"a comment in a global list", withGlobals("<!-- mine -->"),
            "the global variable list \"GVL_1\" holds a comment, which is not read"},
        {"a task without an interval", replaced("</resource>", "<task name=\"idle\" priority=\"0\"/></resource>"),
            "the task \"idle\" has neither an interval nor an event, and it is not read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.file, plain);
        writeFile(plcXml, c.file);
        ShellEnv::warnings.clear();
        control->openProjectFile(path);
        ASSERT_TRUE(control->isProjectOpen());
        EXPECT_EQ(ShellEnv::warnings, QStringList{keptWarning(QStringLiteral("plc.xml"), QLatin1String(c.reason))});
        EXPECT_EQ(readAll(plcXml + QStringLiteral(".unread")), c.file);
        control->closeProject();
        ASSERT_TRUE(QFile::remove(plcXml + QStringLiteral(".unread")));
    }
}

// A POU's comment in plain text, a string with its length and an array's initial value,
// as other tools write them: read, and written back by a save as they stood.
TEST_F(ShellTest, PlcXmlPartsOtherToolsWriteSurviveASave)
{
    const QString path = newProject(QStringLiteral("Kept"), QStringLiteral("NOXA-1DN-08042"));
    ASSERT_TRUE(control->isProjectOpen());
    control->closeProject();
    const QString plcXml = QFileInfo(path).absolutePath() + QStringLiteral("/plc.xml");
    QByteArray file = withMain(readAll(plcXml),
        "<localVars><variable name=\"s\"><type><string length=\"10\"/></type></variable>"
        "<variable name=\"a\"><type><array><dimension lower=\"0\" upper=\"2\"/><baseType><INT/></baseType></array>"
        "</type><initialValue><arrayValue><value><simpleValue value=\"1\"/></value><value repetitionValue=\"2\">"
        "<simpleValue value=\"7\"/></value></arrayValue></initialValue></variable></localVars>");
    file.replace("<pou name=\"main\" pouType=\"program\">",
                 "<pou name=\"main\" pouType=\"program\"><documentation><xhtml:p>Belt &amp; lamp</xhtml:p>"
                 "</documentation>");
    ASSERT_TRUE(file.contains("Belt &amp; lamp"));
    writeFile(plcXml, file);
    ShellEnv::warnings.clear();
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
    PlcPou *main = control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main"));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->documentation(), QStringLiteral("Belt & lamp"));
    ASSERT_TRUE(mainVariable(control, QStringLiteral("s")));
    EXPECT_EQ(mainVariable(control, QStringLiteral("s"))->type(), QStringLiteral("STRING[10]"));
    ASSERT_TRUE(mainVariable(control, QStringLiteral("a")));
    EXPECT_EQ(mainVariable(control, QStringLiteral("a"))->initValue(), QStringLiteral("[1, 2(7)]"));
    // A row added changes what the table writes: it is written anew, the rest as read.
    main->addVariable(QStringLiteral("n"), QStringLiteral("INT"));
    ASSERT_TRUE(control->saveOpenProject());
    control->closeProject();
    const QDomDocument saved = readXml(plcXml);
    const QString text = saved.toString(-1);
    EXPECT_TRUE(text.contains(QStringLiteral("<string length=\"10\"/>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<arrayValue><value><simpleValue value=\"1\"/></value><value "
                                             "repetitionValue=\"2\"><simpleValue value=\"7\"/></value></arrayValue>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<![CDATA[Belt & lamp]]>"))) << text.toStdString();
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
    EXPECT_EQ(mainVariable(control, QStringLiteral("s"))->type(), QStringLiteral("STRING[10]"));
    control->closeProject();
}

// STRING[n] typed into main's variable table: plc.xml holds it as the schema's string
// with its length, and the table reopened shows it as typed.
TEST_F(ShellTest, AStringLengthTypedInTheTableComesBackFromPlcXml)
{
    const QString path = newProject(QStringLiteral("Strings"), QStringLiteral("NOXA-1DN-08042"));
    ASSERT_TRUE(control->isProjectOpen());
    PlcPou *main = control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main"));
    ASSERT_TRUE(main);
    main->addVariable(QStringLiteral("txt"), QStringLiteral("BOOL"));
    VariableTableManager *table = main->variableTableManager();
    int row = -1;
    for (int i = 0; i < table->variablesRef().size(); ++i)
        if (table->variablesRef().at(i)->name() == QLatin1String("txt"))
            row = i;
    ASSERT_GE(row, 0);
    QString error;
    ASSERT_TRUE(table->setType(row, QStringLiteral("STRING[10]"), &error)) << error.toStdString();
    ASSERT_TRUE(control->saveOpenProject());
    control->closeProject();
    const QString plcXml = QFileInfo(path).absolutePath() + QStringLiteral("/plc.xml");
    EXPECT_TRUE(readXml(plcXml).toString(-1).contains(
        QStringLiteral("<variable name=\"txt\"><type><string length=\"10\"/></type></variable>")));
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_TRUE(mainVariable(control, QStringLiteral("txt")));
    EXPECT_EQ(mainVariable(control, QStringLiteral("txt"))->type(), QStringLiteral("STRING[10]"));
    control->closeProject();
}
