// The controller search dialog and the file download dialog.
#include "online/ModbusFileDownloadDialog.h"
#include "online/ModbusTcpConnectDialog.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

// Port 0 lets the system choose a free port, which the dialog is then told to search for, so the
// test does not depend on a fixed port being unused.
TEST(ControllerSearch, FindsTheLoopbackServerAndPicksItsAddress)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    auto *dialog = new ModbusTcpConnectDialog();
    dialog->portSpin()->setValue(server.serverPort());
    dialog->refreshButton()->click();
    // Checked before the event loop has run, so the click itself must disable the button. Its
    // coming back is what the waits below take as the end of a search.
    EXPECT_FALSE(dialog->refreshButton()->isEnabled());
    EXPECT_EQ(dialog->refreshButton()->text(), QStringLiteral("Searching..."));
    // qWaitFor keeps the event loop turning, which lets results from the search thread reach the
    // dialog. The 120000 ms is an upper bound, not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->refreshButton()->isEnabled(); }, 120000));
    EXPECT_EQ(dialog->refreshButton()->text(), QStringLiteral("Refresh"));
    QTableWidget *table = dialog->ipTable();
    QStringList found;
    for (int row = 0; row < table->rowCount(); ++row) {
        found << table->item(row, 0)->text();
        EXPECT_EQ(table->item(row, 1)->text(), QString::number(server.serverPort()));
        EXPECT_FALSE(table->item(row, 0)->text().contains(QLatin1Char(':'))); // IPv4 only
    }
    EXPECT_TRUE(found.contains(QStringLiteral("127.0.0.1"))) << found.join(QLatin1Char(',')).toStdString();
    const int row = found.indexOf(QStringLiteral("127.0.0.1"));
    // Column 1 is the port cell, yet the address of column 0 must land in the edit field: a click
    // beside the address picks it too.
    dialog->handleIpTableCellClicked(row, 1);
    EXPECT_EQ(dialog->addressEdit()->text(), QStringLiteral("127.0.0.1"));

    // Nothing listens any more: a second search replaces the rows with none.
    server.close();
    dialog->refreshButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->refreshButton()->isEnabled(); }, 120000));
    EXPECT_EQ(table->rowCount(), 0);
    // Still running after two finished searches: the thread outlives a single search and ends with
    // the dialog.
    QThread *thread = dialog->searchThread();
    EXPECT_TRUE(thread->isRunning());
    delete dialog; // quits and waits the search thread
}

TEST(ControllerSearch, DestroyedWhileSearching)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    auto *dialog = new ModbusTcpConnectDialog();
    dialog->portSpin()->setValue(server.serverPort());
    // No event loop turn lies between the click and the delete, so the destructor has to cope with
    // a search whose result was never delivered.
    dialog->refreshButton()->click();
    delete dialog; // waits for the running search, then ends cleanly
    SUCCEED();
}

TEST(FileDownloadDialog, FourTickedRowsEachTime)
{
    // The first round unticks its rows; the second proves that a new dialog starts ticked again
    // and takes nothing over from the one before.
    for (int round = 0; round < 2; ++round) {
        auto *dialog = new ModbusFileDownloadDialog();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Modbus files download"));
        QTableWidget *table = dialog->table();
        ASSERT_EQ(table->rowCount(), 4);
        ASSERT_EQ(table->columnCount(), 2);
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(table->item(row, 0)->checkState(), Qt::Checked);
            EXPECT_TRUE(table->item(row, 0)->text().isEmpty());
            // The second column holds no item at all, so code reading it has to test for null
            // first.
            EXPECT_EQ(table->item(row, 1), nullptr);
            EXPECT_EQ(table->verticalHeaderItem(row)->text(), QString::number(row + 1));
            table->item(row, 0)->setCheckState(Qt::Unchecked);
        }
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
        // WA_DeleteOnClose acts on a close, and this dialog is not closed, so the test deletes it
        // itself.
        delete dialog;
    }
}
