// The IO mapping of the assembled IDE taken to a file and back, as a user reuses
// a wiring plan: a channel bound in the Local table, the mapping exported through
// the menu of "IoMapping(Config)" and the file prompt, the file edited, imported
// again into the open table and saved; a file that cannot be read and a file of
// another controller model are refused with their message and change nothing.
#include "AssembledApp.h"
#include "RoadConfig.h"
#include "RoadDialogs.h"
#include "RoadTemplate.h"

#include "app/ApplicationAssembly.h"
#include "config/IOMappingModel.h"
#include "config/IOMappingTableWidget.h"
#include "shell/MainProcessControl.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

using namespace road;

namespace {

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The channel of that name's row in the table.
int rowOf(QAbstractItemModel *table, const QString &channel)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->index(r, IOMappingModel::NameColumn).data().toString() == channel)
            return r;
    return -1;
}

// The channels' variables as the table shows them: "DI0=Start", one for each bound channel.
QStringList boundChannels(QAbstractItemModel *table)
{
    QStringList bound;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString variable = table->index(r, IOMappingModel::VariableColumn).data().toString();
        if (!variable.isEmpty())
            bound << table->index(r, IOMappingModel::NameColumn).data().toString() + QLatin1Char('=') + variable;
    }
    return bound;
}

// The same of the "localIoMapping" element below the document element of an exported file or a project file.
QStringList boundChannels(const QDomElement &local)
{
    QStringList bound;
    for (QDomElement io = local.firstChildElement(QStringLiteral("IO")); !io.isNull();
         io = io.nextSiblingElement(QStringLiteral("IO")))
        if (!io.attribute(QStringLiteral("variable")).isEmpty())
            bound << io.attribute(QStringLiteral("name")) + QLatin1Char('=') + io.attribute(QStringLiteral("variable"));
    return bound;
}

QDomElement localMapping(const QDomDocument &document)
{
    QDomElement root = document.documentElement();
    if (root.tagName() == QLatin1String("project"))
        root = root.firstChildElement(QStringLiteral("configuration"));
    return root.firstChildElement(QStringLiteral("localIoMapping"));
}

// The document with the variables of some channels changed (channel name -> variable), as a file.
QByteArray withVariables(const QDomDocument &document, const QMap<QString, QString> &variables)
{
    QDomDocument edited = document.cloneNode().toDocument();
    const QDomElement local = localMapping(edited);
    for (QDomElement io = local.firstChildElement(QStringLiteral("IO")); !io.isNull();
         io = io.nextSiblingElement(QStringLiteral("IO")))
        if (variables.contains(io.attribute(QStringLiteral("name"))))
            io.setAttribute(QStringLiteral("variable"), variables.value(io.attribute(QStringLiteral("name"))));
    return edited.toByteArray(1);
}

class IoMappingRoad : public TemplateRoad
{
protected:
    void SetUp() override
    {
        TemplateRoad::SetUp();
        ASSERT_NO_FATAL_FAILURE(showPage(0));
        clickConfigItem(QStringLiteral("Local"));
        table = visibleConfigPage<IOMappingTableWidget>();
        ASSERT_TRUE(table);
    }

    // A name typed into a channel's Variable cell, Return.
    void bind(const QString &channel, const QString &variable)
    {
        const int row = rowOf(table->model(), channel);
        ASSERT_GE(row, 0) << channel.toStdString();
        const QModelIndex cell = table->model()->index(row, IOMappingModel::VariableColumn);
        auto *edit = qobject_cast<QLineEdit *>(openCell(table, cell));
        ASSERT_TRUE(edit);
        retype(edit, variable);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return cell.data().toString() == variable; })) << channel.toStdString();
    }
    // "Export IoMapping" or "Import IoMapping" from the menu, the file typed into the file prompt;
    // the box the IDE shows then is answered with OK and its text kept in `boxes`.
    void throughMenu(const QString &entry, const QString &file, bool expectBox = false)
    {
        fromConfigMenu(QStringLiteral("IoMapping(Config)"), entry, [&] {
            Answers::push(QStringLiteral("file prompt"), chooseFile(file));
            if (expectBox)
                Answers::push(QStringLiteral("refusal"), clickButton(QMessageBox::Ok, &boxes));
        });
    }

    IOMappingTableWidget *table = nullptr;
    QStringList boxes;
};

} // namespace

TEST_F(IoMappingRoad, TheExportedFileEditedAndImportedIsTheMappingABadFileIsRefusedAndChangesNothing)
{
    bind(QStringLiteral("DI0"), QStringLiteral("Start"));
    bind(QStringLiteral("DO1"), QStringLiteral("Horn"));
    const QStringList bound = boundChannels(table->model());
    ASSERT_EQ(bound, QStringList({"DI0=Start", "DO1=Horn"}));

    // Exported: the file holds the controller model and the channels as bound.
    const QString wiring = dir.filePath(QStringLiteral("wiring.ioMapping"));
    throughMenu(QStringLiteral("Export IoMapping"), wiring);
    const QByteArray exported = fileBytes(wiring);
    ASSERT_TRUE(exported.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << exported.left(80).toStdString();
    QDomDocument file;
    ASSERT_TRUE(file.setContent(exported));
    EXPECT_EQ(file.documentElement().tagName(), QStringLiteral("IoMapping"));
    EXPECT_EQ(file.documentElement().attribute(QStringLiteral("deviceTypeName")), QStringLiteral("NOXA-2DE-16124"));
    EXPECT_EQ(boundChannels(localMapping(file)), bound);

    // The plan edited outside: DI0 renamed, DO1 unbound, DI1 bound; imported into the open table.
    const QString plan = dir.filePath(QStringLiteral("plan.ioMapping"));
    ASSERT_TRUE(writeAll(plan, withVariables(file, {{"DI0", "Run"}, {"DO1", ""}, {"DI1", "Stop"}})));
    throughMenu(QStringLiteral("Import IoMapping"), plan);
    const QStringList imported = {"DI0=Run", "DI1=Stop"};
    EXPECT_EQ(boundChannels(table->model()), imported);

    // A file that is no XML: refused with its name, the mapping as it was.
    const QString broken = dir.filePath(QStringLiteral("broken.ioMapping"));
    ASSERT_TRUE(writeAll(broken, fileBytes(plan).left(fileBytes(plan).size() / 2)));
    throughMenu(QStringLiteral("Import IoMapping"), broken, true);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.takeFirst().startsWith(QStringLiteral("The IO mapping file \"broken.ioMapping\" could not be read.")));
    EXPECT_EQ(boundChannels(table->model()), imported);

    // The plan of another controller model: refused with the model it names.
    QDomDocument other = file.cloneNode().toDocument();
    other.documentElement().setAttribute(QStringLiteral("deviceTypeName"), QStringLiteral("NOXA-1DN-08042"));
    const QString foreign = dir.filePath(QStringLiteral("foreign.ioMapping"));
    ASSERT_TRUE(writeAll(foreign, withVariables(other, {{"DI0", "Ghost"}})));
    throughMenu(QStringLiteral("Import IoMapping"), foreign, true);
    EXPECT_EQ(boxes, QStringList("Main device type(NOXA-1DN-08042) not matched!\nHas Ended Import."));
    EXPECT_EQ(boundChannels(table->model()), imported);

    // Saved: the project holds the imported plan, and its channels are the project's globals.
    press(QStringLiteral("action_save_project"));
    QDomDocument project;
    ASSERT_TRUE(project.setContent(fileBytes(projectFile)));
    EXPECT_EQ(boundChannels(localMapping(project)), imported);
    const QMap<QString, QString> globals = assembly()->control()->getGlobalVariables();
    EXPECT_TRUE(globals.contains(QStringLiteral("Run")) && globals.contains(QStringLiteral("Stop")));
    EXPECT_FALSE(globals.contains(QStringLiteral("Start")) || globals.contains(QStringLiteral("Horn"))
                 || globals.contains(QStringLiteral("Ghost")));
}

// A name typed without an extension is saved under the filter's, so that the import lists it.
TEST_F(IoMappingRoad, AnExportNamedWithoutExtensionGetsTheFiltersOne)
{
    bind(QStringLiteral("DI0"), QStringLiteral("Start"));
    throughMenu(QStringLiteral("Export IoMapping"), dir.filePath(QStringLiteral("map1")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("map1"))));
    QDomDocument file;
    ASSERT_TRUE(file.setContent(fileBytes(dir.filePath(QStringLiteral("map1.ioMapping")))));
    EXPECT_EQ(boundChannels(localMapping(file)), QStringList("DI0=Start"));
    // Typed with it, it stays as typed.
    throughMenu(QStringLiteral("Export IoMapping"), dir.filePath(QStringLiteral("map2.ioMapping")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("map2.ioMapping"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("map2.ioMapping.ioMapping"))));
}
