// Field variables on the configuration page of the assembled IDE: a variable
// whose register type the user changes shows the address of its new area as
// soon as the choice is made, and the save stores addresses that fit the
// register type, also for a project that came with one that does not.
#include "AssembledApp.h"

#include "app/ApplicationAssembly.h"
#include "config/ConfigurationMainWindow.h"
#include "modbus/FieldTableView.h"
#include "modbus/FieldVarWidget.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace road;

namespace {

FieldVarWidget *fieldPage()
{
    for (FieldVarWidget *page : window()->configurationWindow()->findChildren<FieldVarWidget *>())
        if (page->isVisible())
            return page;
    return nullptr;
}

// The field variables as the saved project file holds them: name -> (register type, address, Modbus address).
QMap<QString, QStringList> savedFieldVariables(const QString &projectFile)
{
    QFile file(projectFile);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return {};
    QMap<QString, QStringList> found;
    const QDomNodeList list = doc.elementsByTagName(QStringLiteral("fieldVariable"));
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        found.insert(e.attribute(QStringLiteral("name")),
                     {e.attribute(QStringLiteral("inOrOut")), e.attribute(QStringLiteral("address")),
                      e.attribute(QStringLiteral("modbusAddress"))});
    }
    return found;
}

class FieldRoad : public ::testing::Test
{
protected:
    // The Blinker template, its configuration given the field tables of fields (empty: none).
    void open(const QString &fields = QString())
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
        projectFile = dir.filePath(QStringLiteral("Blinker.vantrelprj"));
        if (!fields.isEmpty()) {
            QFile file(projectFile);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray text = file.readAll();
            text.replace("<configuration deviceTypeName=\"NOXA-2DE-16124\"/>",
                         "<configuration deviceTypeName=\"NOXA-2DE-16124\"><fieldsIoMapping>" + fields.toUtf8()
                             + "</fieldsIoMapping></configuration>");
            ASSERT_TRUE(text.contains("fieldsIoMapping"));
            file.resize(0);
            file.write(text);
        }
        window()->setCurrentPage(0);
        assembly()->openFromCommandLine(projectFile);
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
    }
    // A click on the table's item opens its page.
    void openFieldTable(const QString &name)
    {
        QTreeWidgetItem *item = configItem(name);
        ASSERT_TRUE(item) << name.toStdString();
        QTest::mouseClick(configTree()->viewport(), Qt::LeftButton, Qt::NoModifier, shownConfigItem(item));
        ASSERT_TRUE(QTest::qWaitFor([] { return fieldPage() != nullptr; }, 5000));
    }
    void TearDown() override
    {
        closeWithoutSaving();
    }

    QTemporaryDir dir;
    QString projectFile;
};

} // namespace

TEST_F(FieldRoad, ARegisterTypeChosenShowsItsAreasAddressAtOnceAndIsSavedSo)
{
    open();
    if (HasFatalFailure())
        return;
    // A table from the tree's menu, three variables from its page's Add button.
    Answers::push(QStringLiteral("field menu"), chooseMenuEntry(QStringLiteral("Add filed")));
    const QPoint at = shownConfigItem(configItem(QStringLiteral("Field(Config)")));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, configTree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(configTree()->viewport(), &menu);
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 5000)) << Answers::pending().join(',').toStdString();
    openFieldTable(QStringLiteral("Field1"));
    if (HasFatalFailure())
        return;
    FieldVarWidget *page = fieldPage();
    auto *add = page->findChild<QPushButton *>(QStringLiteral("pushButton"));
    ASSERT_TRUE(add);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(add, Qt::LeftButton);
    FieldTableView *table = page->tableView();
    QAbstractItemModel *rows = table->model();
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->index(2, 4).data().toString(), QStringLiteral("%IW11.2"));

    // The third one's register type: the cell, F2, the list opened, "Holding" chosen in it.
    const QModelIndex type = rows->index(2, 2);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(type).center());
    QTest::keyClick(table, Qt::Key_F2);
    QComboBox *combo = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        combo = table->viewport()->findChild<QComboBox *>();
        return combo && combo->isVisible();
    }, 5000));
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000));
    const QModelIndex holding = list->model()->index(1, 0);
    ASSERT_EQ(holding.data().toString(), QStringLiteral("Holding"));
    // The list takes no release so soon after it opened: the choice with the keys.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), holding);
    QTest::keyClick(list, Qt::Key_Return);
    // Nothing else done: the choice is in, the address is of the holding registers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows->index(2, 2).data().toString() == QLatin1String("Holding"); }, 5000));
    EXPECT_EQ(rows->index(2, 4).data().toString(), QStringLiteral("%QW11.0"));
    EXPECT_EQ(rows->index(2, 5).data().toString(), QStringLiteral("4x1001"));

    press(QStringLiteral("action_save_project"));
    const QMap<QString, QStringList> saved = savedFieldVariables(projectFile);
    EXPECT_EQ(saved.value(QStringLiteral("NONAME2")),
              (QStringList{QStringLiteral("holding"), QStringLiteral("%QW11.0"), QStringLiteral("4x1001")}));
    EXPECT_EQ(saved.value(QStringLiteral("NONAME1")),
              (QStringList{QStringLiteral("input"), QStringLiteral("%IW11.1"), QStringLiteral("3x1002")}));
}

// A project stored with an input's address on a holding register: the page shows
// it as it came, the save gives it the first free holding register.
TEST_F(FieldRoad, TheSaveGivesAnAddressThatDoesNotFitItsRegisterTypeOneThatDoes)
{
    open(QStringLiteral("<fieldIoMapping name=\"Field1\">"
                        "<fieldVariable name=\"Pump\" dataType=\"INT\" inOrOut=\"holding\" address=\"%IW11.2\" "
                        "modbusAddress=\"3x1003\" defaultValue=\"\" description=\"\" retain=\"false\"/>"
                        "<fieldVariable name=\"Level\" dataType=\"INT\" inOrOut=\"input\" address=\"%IW11.2\" "
                        "modbusAddress=\"3x1003\" defaultValue=\"\" description=\"\" retain=\"false\"/>"
                        "</fieldIoMapping>"));
    if (HasFatalFailure())
        return;
    openFieldTable(QStringLiteral("Field1"));
    if (HasFatalFailure())
        return;
    QAbstractItemModel *rows = fieldPage()->tableView()->model();
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->index(0, 4).data().toString(), QStringLiteral("%IW11.2"));
    press(QStringLiteral("action_save_project"));
    const QMap<QString, QStringList> saved = savedFieldVariables(projectFile);
    EXPECT_EQ(saved.value(QStringLiteral("Pump")),
              (QStringList{QStringLiteral("holding"), QStringLiteral("%QW11.0"), QStringLiteral("4x1001")}));
    EXPECT_EQ(saved.value(QStringLiteral("Level")),
              (QStringList{QStringLiteral("input"), QStringLiteral("%IW11.2"), QStringLiteral("3x1003")}));
    // The page shows what was saved.
    EXPECT_EQ(rows->index(0, 4).data().toString(), QStringLiteral("%QW11.0"));
    EXPECT_EQ(rows->index(0, 5).data().toString(), QStringLiteral("4x1001"));
}
