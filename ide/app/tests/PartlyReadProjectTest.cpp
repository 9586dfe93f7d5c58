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
