// A serial port of the assembled IDE as Modbus master, walked as a user sets it up:
// RS485-1 made master on its page with its line settings, a field table filled on
// its page, two generic devices added from the port's menu, their blocks and
// registers made on the device page and bound to the field variables through the
// chooser, saved: "modbusRtu1.bin" holds them as the firmware reads it, the line
// settings reach the port's node of "config.bin", and a device moved up in the
// tree comes first in the table, also after the project is opened again.
// The simulator polls no serial devices (its master runs on Ethernet only), so
// the table is read here as the controller's reader takes it.
#include "AssembledApp.h"
#include "ConfigImageReading.h"
#include "RoadConfig.h"
#include "RoadDialogs.h"
#include "RoadTemplate.h"

#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/FieldTableView.h"
#include "modbus/FieldVarSelectDialog.h"
#include "modbus/FieldVarWidget.h"
#include "modbus/GenericModbusWidget.h"
#include "modbus/ModbusTreeViews.h"
#include "modbus/RS485ConfigWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace road;

namespace {

// A value typed over in the cell's editor, Return; the cell then shows `shown` (the text itself by default).
void typeCell(QAbstractItemView *view, const QModelIndex &cell, const QString &text, QString shown = QString())
{
    typeIntoCell(view, cell, text);
    if (shown.isNull())
        shown = text;
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell.data().toString() == shown; }))
        << cell.row() << "," << cell.column() << ": " << cell.data().toString().toStdString();
}

// An entry of a list chosen with the keys: the list opened, the arrows, Return.
void chooseEntry(QComboBox *combo, const QString &entry)
{
    ASSERT_TRUE(combo);
    const int wanted = combo->findText(entry);
    ASSERT_GE(wanted, 0) << entry.toStdString();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Space);
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000));
    for (int guard = 0; list->currentIndex().row() != wanted && guard < combo->count(); ++guard)
        QTest::keyClick(list, list->currentIndex().row() < wanted ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(combo->currentText(), entry);
}

// The same in the list a cell opens; the cell shows the entry once it is committed. The
// register list stays open after the choice until the cell is left: Return there.
void chooseInCell(QAbstractItemView *view, const QModelIndex &cell, const QString &entry, bool thenReturn = false)
{
    auto *combo = qobject_cast<QComboBox *>(openCell(view, cell));
    chooseEntry(combo, entry);
    if (thenReturn && combo)
        QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell.data().toString() == entry; }))
        << entry.toStdString() << ": " << cell.data().toString().toStdString();
}

// The field variable chooser the label cell opens: its filter typed, the row clicked, OK.
void bindLabel(ModbusGenericView *view, const QModelIndex &cell, const QString &variable)
{
    openCell(view, cell);
    FieldVarSelectDialog *chooser = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<FieldVarSelectDialog *>(w))
                chooser = d->isVisible() ? d : chooser;
        for (FieldVarSelectDialog *d : view->findChildren<FieldVarSelectDialog *>())
            chooser = d->isVisible() ? d : chooser;
        return chooser != nullptr;
    }, 5000));
    QTest::keyClicks(chooser->findChild<QLineEdit *>(QStringLiteral("lineEdit")), variable);
    QListView *list = chooser->listView();
    ASSERT_EQ(list->model()->rowCount(), 1) << variable.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(list->model()->index(0, 0)).center());
    clickOk(chooser);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell.data().toString() == variable; }))
        << variable.toStdString() << ": " << cell.data().toString().toStdString();
}

QString hex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

class RtuMasterRoad : public TemplateRoad
{
protected:
    void SetUp() override
    {
        TemplateRoad::SetUp();
        ASSERT_NO_FATAL_FAILURE(showPage(0));
    }
    QByteArray table(const char *folder) const
    {
        return fileBytes(dir.filePath(QLatin1String(folder) + QStringLiteral("/modbusRtu1.bin")));
    }
};

} // namespace

TEST_F(RtuMasterRoad, TwoDevicesMadeOnThePagesAreTheMasterTableAsTheControllerReadsIt)
{
    // RS485-1 as master at 19200 baud, odd parity, two stop bits.
    clickConfigItem(QStringLiteral("RS485-1"));
    RS485ConfigWidget *port = visibleConfigPage<RS485ConfigWidget>();
    ASSERT_TRUE(port);
    for (const char *button : {"masterRadioButton", "radioButton19200", "oddParityRadioButton", "stopBit2RadioButton"})
        clickRadio(port->findChild<QRadioButton *>(QLatin1String(button)));

    // The field table: two inputs and a holding register, named in the table.
    fromConfigMenu(QStringLiteral("Field(Config)"), QStringLiteral("Add filed"));
    clickConfigItem(QStringLiteral("Field1"));
    FieldVarWidget *fields = visibleConfigPage<FieldVarWidget>();
    ASSERT_TRUE(fields);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(fields->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    FieldTableView *variables = fields->tableView();
    QAbstractItemModel *rows = variables->model();
    ASSERT_EQ(rows->rowCount(), 3);
    const QStringList names = {"Level", "Speed", "Valve"};
    for (int r = 0; r < 3; ++r)
        typeCell(variables, rows->index(r, 0), names[r]);
    chooseInCell(variables, rows->index(2, 2), QStringLiteral("Holding"));
    ASSERT_EQ(rows->index(0, 4).data().toString(), QStringLiteral("%IW11.0"));
    ASSERT_EQ(rows->index(1, 4).data().toString(), QStringLiteral("%IW11.1"));
    ASSERT_EQ(rows->index(2, 4).data().toString(), QStringLiteral("%QW11.0"));

    // Two devices from the port's menu.
    fromConfigMenu(QStringLiteral("RS485-1"), QStringLiteral("Add Generic Modbus Device"));
    fromConfigMenu(QStringLiteral("RS485-1"), QStringLiteral("Add Generic Modbus Device"));
    QTreeWidgetItem *portItem = configItem(QStringLiteral("RS485-1"));
    ASSERT_EQ(portItem->childCount(), 2);
    EXPECT_EQ(portItem->child(0)->text(0), QStringLiteral("Generic Modbus_1"));
    EXPECT_EQ(portItem->child(1)->text(0), QStringLiteral("Generic Modbus_2"));

    // Each device: its address, a block of that code, the block's timing, its registers typed INT and bound.
    auto makeDevice = [&](const QString &name, int address, const char *codeButton, const QStringList &timing,
                          const QStringList &bound) {
        clickConfigItem(name);
        GenericModbusWidget *page = visibleConfigPage<GenericModbusWidget>();
        ASSERT_TRUE(page);
        auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        // An RTU device: its serial settings and the registers, no IP address.
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->widget(0)->objectName(), QStringLiteral("tab"));
        typeValue(page->findChild<QSpinBox *>(QStringLiteral("addressSpinBox")), address);
        if (address == 5)
            chooseEntry(page->findChild<QComboBox *>(QStringLiteral("comboBox")), QStringLiteral("Big endian with words swapped"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(1).center());
        Answers::push(QStringLiteral("function code"), answer<DialogFuncCodeSelect>([codeButton](DialogFuncCodeSelect *d) {
            clickRadio(d->findChild<QRadioButton *>(QLatin1String(codeButton)));
            clickOk(d);
        }));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        ASSERT_TRUE(waitForAnswers());
        ModbusGenericView *tree = page->treeView();
        QAbstractItemModel *model = tree->model();
        ASSERT_EQ(model->rowCount(), 1);
        const QModelIndex block = model->index(0, 0);
        // Start address, polling time, time-out and wait before send.
        const QList<int> columns = {1, 3, 4, 5};
        for (int i = 0; i < timing.size(); ++i)
            typeCell(tree, block.sibling(0, columns[i]), timing[i], i ? timing[i] + QStringLiteral("ms") : timing[i]);
        for (int r = 1; r < bound.size(); ++r) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(block).center());
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("addRegisterButton")), Qt::LeftButton);
        }
        ASSERT_EQ(model->rowCount(block), bound.size());
        for (int r = 0; r < bound.size(); ++r) {
            chooseInCell(tree, model->index(r, 3, block), QStringLiteral("INT"), true);
            bindLabel(tree, model->index(r, 4, block), bound[r]);
        }
    };
    makeDevice(QStringLiteral("Generic Modbus_1"), 5, "radioButton_3", {"100", "1000", "500", "10"}, {"Level", "Speed"});
    if (HasFatalFailure())
        return;
    // The second: address 7, FC_16 to 20 whenever its value changes, Valve.
    makeDevice(QStringLiteral("Generic Modbus_2"), 7, "radioButton_8", {"20", "0"}, {"Valve"});
    if (HasFatalFailure())
        return;

    press(QStringLiteral("action_save_project"));
    const QByteArray saved = table("build");
    EXPECT_EQ(saved, table("buildx86"));
    // Header: two devices, two blocks, three registers, six bytes of data (the read block's
    // time stamp, the write block's last value).
    EXPECT_EQ(hex(saved.left(20)), QStringLiteral("20000000300000000c0000000000000006000000"));
    // Devices: no IP address nor port, generic, slave address, word order, one block each.
    EXPECT_EQ(hex(saved.mid(20, 16)), QStringLiteral("00000000ffffffffffff000502010000"));
    EXPECT_EQ(hex(saved.mid(36, 16)), QStringLiteral("00000000ffffffffffff000700010100"));
    // Blocks: polling, data offset, time-out, wait, code, start address, words, registers, first register.
    EXPECT_EQ(hex(saved.mid(52, 24)), QStringLiteral("e803000000000000f40100000a0000000300640002020000"));
    EXPECT_EQ(hex(saved.mid(76, 24)), QStringLiteral("0000000004000000e80300000a0000001000140001010200"));
    // Registers: the field variables' areas (input, holding), sizes and addresses.
    EXPECT_EQ(hex(saved.mid(100)), QStringLiteral("100b0000100b0100110b0000"));
    // The other port, a slave, gets the header alone.
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("build/modbusRtu2.bin"))), QByteArray(20, '\0'));

    // The line settings in the port's node of the configuration image, as the controller reads them:
    // station address, master, 8 data bits, 2 stop bits, odd parity, 19200 baud.
    QByteArray node;
    for (const auto &n : imageNodes(fileBytes(dir.filePath(QStringLiteral("build/config.bin")))))
        if (n.first == 1)
            node = n.second;
    ASSERT_EQ(node.size(), 38);
    EXPECT_EQ(hex(node.left(6)), QStringLiteral("010108020101"));

    // The second device moved up comes first in the table; so it stays once the project is opened again.
    fromConfigMenu(QStringLiteral("Generic Modbus_2"), QStringLiteral("MoveUp"));
    EXPECT_EQ(portItem->child(0)->text(0), QStringLiteral("Generic Modbus_2"));
    press(QStringLiteral("action_save_project"));
    const QByteArray moved = table("build");
    // The same records in the other order, their indices and data offsets counted anew.
    EXPECT_EQ(hex(moved), QStringLiteral("20000000300000000c0000000000000006000000"
                                         "00000000ffffffffffff000700010000"
                                         "00000000ffffffffffff000502010100"
                                         "0000000000000000e80300000a0000001000140001010000"
                                         "e803000002000000f40100000a0000000300640002020100"
                                         "110b0000100b0000100b0100"));
    closeWithoutSaving();
    openProject();
    showPage(0);
    if (HasFatalFailure())
        return;
    QTreeWidgetItem *reopened = configItem(QStringLiteral("RS485-1"));
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->childCount(), 2);
    EXPECT_EQ(reopened->child(0)->text(0), QStringLiteral("Generic Modbus_2"));
    press(QStringLiteral("action_save_project"));
    EXPECT_EQ(table("build"), moved);
}
