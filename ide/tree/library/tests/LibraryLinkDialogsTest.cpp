// The library link dialogs through their real widgets, over an owner that keeps
// its links in a list.
#include "tree/library/LibraryManagerModel.h"
#include "tree/library/LinkLibraryDialog.h"
#include "tree/library/ManagerLibraryDialog.h"
#include "tree/library/UserLibraryLinks.h"
#include "core/tests/ScriptedPrompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Stands in for the real owner with an in-memory list, so a row number is simply a list index and
// shifts when an earlier link is removed. The calls list keeps the order of the requests, which
// the tests compare as text.
class ListOwner : public UserLibraryLinks
{
public:
    int userLibraryCount() const override { return links.size(); }
    // QList::value gives a default pair for a row out of range, so this and the path below return
    // an empty string there instead of asserting.
    QString userLibraryName(int row) const override { return links.value(row).first; }
    QString userLibraryPath(int row) const override { return links.value(row).second; }
    bool addUserLibrary(const QString &name, const QString &path) override
    {
        // Logged before the refusal check: a refused add shows up in calls but never in links.
        calls << QStringLiteral("add ") + name;
        if (refuse)
            return false;
        // Only the file name of the given path survives. A source such as /tmp/x/valves.poulib is
        // stored as /cfg/UserLib/valves.poulib, so a test can tell the link from the file that was
        // picked.
        links << qMakePair(name, QStringLiteral("/cfg/UserLib/") + QFileInfo(path).fileName());
        return true;
    }
    void removeUserLibrary(int row, bool keepFile) override
    {
        // The flag is written as 0 or 1, so "remove 3 0" means row 3 with its file not kept.
        calls << QStringLiteral("remove %1 %2").arg(row).arg(keepFile);
        // Needs a valid row. Later links move down by one, which is why callers that remove
        // several must mind the order.
        links.removeAt(row);
    }

    QList<QPair<QString, QString>> links;
    QStringList calls;
    bool refuse = false;
};

// Answers the warnings and file choosers of a dialog and records what was shown. In the tests it
// is declared before the dialog that uses it, so it is destroyed after it.
struct Prompts
{
    // The handlers capture this, so they stay tied to the object they were built in; keep it in
    // place rather than copying it.
    Prompts()
    {
        ui.onWarning = [this](const QString &title, const QString &text) { warnings << title + '|' + text; };
        ui.onOpenFile = [this](const QString &caption, const QString &, const QString &filter) {
            asked << caption + '|' + filter;
            // Read at the moment of the click, so a test can change the answer between two clicks.
            // An empty path stands for a cancelled chooser.
            return chosen;
        };
    }
    ScriptedPrompts ui;
    QStringList warnings;
    QStringList asked;
    QString chosen;
};

// One directory is shared by the tests of this program and removed when the program ends, so files
// made by one test are still there for the next.
QTemporaryDir &files()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes a minimal project file and returns its path. The path is returned even if the file could
// not be opened for writing; a dialog that checks the file would then refuse it.
QString libraryFile(const QString &name)
{
    const QString path = files().path() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("<project><pous/></project>");
    return path;
}
} // namespace

TEST(LinkLibraryDialog, BrowseProposesTheBaseNameAndCancelKeepsTheFields)
{
    Prompts prompts;
    LinkLibraryDialog dialog(prompts.ui);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("LinkLibraryDialog"));
    EXPECT_EQ(dialog.size(), QSize(477, 130));
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    auto *link = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_LinkPath"));
    auto *browse = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    // The name has two dots on purpose: the proposal is cut at the first one, giving "my" and not
    // "my.lib".
    prompts.chosen = QStringLiteral("/some/where/my.lib.poulib");
    browse->click();
    EXPECT_EQ(prompts.asked, QStringList{"Select Library File|Import lib(*poulib)"});
    EXPECT_EQ(name->text(), QStringLiteral("my"));
    EXPECT_EQ(link->text(), prompts.chosen);
    EXPECT_EQ(dialog.linkPath(), prompts.chosen);
    // From here the chooser answers as if cancelled, and both fields must still hold the first
    // choice.
    prompts.chosen.clear();
    browse->click();
    EXPECT_EQ(name->text(), QStringLiteral("my"));
    EXPECT_EQ(dialog.linkPath(), QStringLiteral("/some/where/my.lib.poulib"));
    EXPECT_TRUE(link->isReadOnly());
}

// Each row presses OK on a fresh dialog and expects either one warning with the dialog left open,
// or no warning with it closed as accepted.
TEST(LinkLibraryDialog, AcceptChecksNameThenFile)
{
    struct Case
    {
        QString name;
        QString file; // chosen through browse; empty: none chosen
        QString warning;
        // The result of linkName() after OK. It is already "mylib" when the link is then refused,
        // but stays empty when the name itself is refused.
        QString linkName;
    };
    const QString good = libraryFile(QStringLiteral("good.poulib"));
    // Whitespace is dropped everywhere in the name, so " \t" counts as empty and " my lib "
    // becomes "mylib". The directory row shows that a path which exists is not enough: it has to
    // be a file.
    const QList<Case> cases{
        {" \t", QString(), "warning|Name cannot be empty!", QString()},
        {"my lib", QString(), "warning|Link is empty!", "mylib"},
        {"my lib", files().path() + QStringLiteral("/missing.poulib"), "warning|The link path is invalid!", "mylib"},
        {"dir", files().path(), "warning|The link path is invalid!", "dir"},
        {"a/b", good, "warning|Name cannot contain '/' or '\\'!", QString()},
        {"a\\b", good, "warning|Name cannot contain '/' or '\\'!", QString()},
        {" my lib ", good, QString(), "mylib"},
    };
    for (const Case &c : cases) {
        Prompts prompts;
        LinkLibraryDialog dialog(prompts.ui);
        // Browse has to come before the name is set, because choosing good.poulib writes its own
        // proposal into the name field and would replace the name under test.
        if (!c.file.isEmpty()) {
            prompts.chosen = c.file;
            dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        }
        dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(c.name);
        // Without this the dialog would be invisible throughout, and isVisible() could not tell a
        // refusal that keeps it open from an accept that closes it.
        dialog.show();
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(prompts.warnings, c.warning.isEmpty() ? QStringList() : QStringList{c.warning})
            << c.name.toStdString();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.warning.isEmpty()) << c.name.toStdString();
        EXPECT_EQ(dialog.isVisible(), !c.warning.isEmpty()) << c.name.toStdString();
        EXPECT_EQ(dialog.linkName(), c.linkName) << c.name.toStdString();
    }
}

TEST(ManagerLibraryDialog, TableShowsTheOwnersLinksAndCannotBeEdited)
{
    ListOwner owner;
    // The links are in place before the dialog is built, so its table has two rows from the start.
    owner.links = {{"A", "/cfg/UserLib/a.poulib"}, {"B", "/cfg/UserLib/b.poulib"}};
    Prompts prompts;
    ManagerLibraryDialog dialog(&owner, prompts.ui);
    EXPECT_EQ(dialog.size(), QSize(528, 326));
    LibraryManagerModel *model = dialog.model();
    EXPECT_EQ(dialog.findChild<QTableView *>(QStringLiteral("tableView"))->model(), model);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QStringLiteral("B"));
    // The edit role answers with the same text as the display role although no cell is editable;
    // the tooltip role answers nothing.
    EXPECT_EQ(model->data(model->index(1, 1), Qt::EditRole).toString(), QStringLiteral("/cfg/UserLib/b.poulib"));
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::ToolTipRole).isValid());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Link"));
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    // Only the name column can be selected, so a link enters the selection through a single cell.
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);

    dialog.show();
    // This button closes the dialog as accepted without asking the owner for anything.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST(ManagerLibraryDialog, AddLinksThroughTheLinkDialogAndRefusalsLeaveTheTable)
{
    Prompts prompts;
    ListOwner owner;
    ManagerLibraryDialog dialog(&owner, prompts.ui);
    // Answers the link dialog: a file through browse, a name, then OK or Cancel.
    auto answer = [&](const QString &file, const QString &name, bool ok) {
        prompts.chosen = file;
        // The handler below refers to this local and to the parameters, so it is valid only for
        // the click made within this call. Each call installs a new one.
        int opened = 0;
        // Takes the place of the modal loop: it works the link dialog directly and returns the
        // result that exec() would have given, so the test never blocks.
        prompts.ui.onExec = [&](QDialog *dialog) {
            ++opened;
            auto *link = qobject_cast<LinkLibraryDialog *>(dialog);
            EXPECT_NE(link, nullptr);
            // EXPECT_NE does not leave the function, so the null case has to return by itself
            // before link is used.
            if (!link)
                return int(QDialog::Rejected);
            EXPECT_EQ(link->parentWidget(), nullptr);
            // Each opening starts with an empty name, so nothing typed or proposed earlier is
            // carried over.
            EXPECT_TRUE(link->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text().isEmpty());
            link->show();
            link->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
            // An empty name argument leaves the proposal from browse in place, so valves.poulib is
            // linked as "valves".
            if (!name.isEmpty())
                link->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(name);
            link->findChild<QDialogButtonBox *>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
            return link->result();
        };
        dialog.findChild<QPushButton *>(QStringLiteral("pushButton_Add"))->click();
        EXPECT_EQ(opened, 1);
    };
    answer(libraryFile("valves.poulib"), QString(), true);
    EXPECT_EQ(owner.calls, QStringList{"add valves"});
    EXPECT_EQ(dialog.model()->rowCount(), 1);
    // Cancelled after a file was chosen: the owner is not called, so the next entry in calls is
    // already the refused one.
    answer(libraryFile("pumps.poulib"), QString(), false);
    owner.refuse = true;
    // The owner is asked for "Otherone", the name without its blank, and refuses; the table keeps
    // its single row.
    answer(libraryFile("other.poulib"), "Other one", true);
    EXPECT_EQ(owner.calls, QStringList({"add valves", "add Otherone"}));
    EXPECT_EQ(dialog.model()->rowCount(), 1);
    EXPECT_EQ(dialog.model()->data(dialog.model()->index(0, 0)).toString(), QStringLiteral("valves"));
}

TEST(ManagerLibraryDialog, RemoveTakesExactlyTheSelectedLinks)
{
    ListOwner owner;
    for (const char *name : {"A", "B", "C", "D", "E"})
        owner.links << qMakePair(QString(name), QStringLiteral("/cfg/UserLib/") + name);
    Prompts prompts;
    ManagerLibraryDialog dialog(&owner, prompts.ui);
    auto *table = dialog.findChild<QTableView *>(QStringLiteral("tableView"));
    // With nothing selected the button does nothing.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    EXPECT_TRUE(owner.calls.isEmpty());
    QItemSelectionModel *selection = table->selectionModel();
    // Selected out of order, to show that the order of removal does not follow the order of
    // selection.
    for (int row : {3, 0, 2})
        selection->select(dialog.model()->index(row, 0), QItemSelectionModel::Select);
    selection->select(dialog.model()->index(2, 1), QItemSelectionModel::Select); // not selectable
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    // Highest row first, so the rows still to be removed keep their numbers. Taking row 0 first
    // would move C from 2 to 1, and the next removal would hit D. Row 2 appears once despite the
    // second select on it.
    EXPECT_EQ(owner.calls, QStringList({"remove 3 0", "remove 2 0", "remove 0 0"}));
    QStringList left;
    for (int row = 0; row < dialog.model()->rowCount(); ++row)
        left << dialog.model()->data(dialog.model()->index(row, 0)).toString();
    EXPECT_EQ(left, QStringList({"B", "E"}));
}
