// The watch list, its "watch.xml" and the watch window's widgets.
#include "online/ModbusController.h"
#include "online/Montior.h"
#include "online/OnlineProtocol.h"
#include "OnlineTestSlave.h"
#include "core/tests/ScriptedPrompts.h"
#include "online/VarCsvToMap.h"
#include "online/WatchWindowDelegate.h"
#include "online/WatchWindowManager.h"
#include "online/WatchWindowModel.h"
#include "online/WatchWindowView.h"
#include "online/WatchWindowWidget.h"
#include "foundation/EncryptedFile.h"

#include <QDataStream>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// QDataStream writes a QString as a four-byte big-endian byte count followed by UTF-16 units, so
// "G1" becomes 00 00 00 04, 00 47, 00 31. The drop tests rely on this layout, and the truncated
// case in WatchDrop is a count without its payload.
QByteArray dragData(const QString &path)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << path;
    return data;
}

// Gives each test its own directory, variable table and watch list. The manager is declared last
// so that it is destroyed first: it was handed the prompts and a pointer to the table, and both
// must outlive it.
class WatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two variables: COUNT inside program instance I0 (index 0) and the global G1 (index 1).
        // Tests address them as "MAIN.COUNT" and "G1", so the lookup has to turn the program's
        // name into its instance path.
        compiled.parseText(QStringLiteral(
            "// Programs\n0;CONFIG0.RES0.I0;MAIN;\n// Variables\n"
            "0;VAR;CONFIG0.RES0.I0.COUNT;CONFIG0.RES0.I0.COUNT;INT;INT;\n"
            "1;VAR;CONFIG0.RES0.G1;CONFIG0.RES0.G1;BOOL;BOOL;\n"));
        // The manager takes "watch.xml" from the directory of the project path. None exists yet,
        // so the list starts empty; tests that write the file first and then create another
        // manager with the same path get it loaded.
        manager.reset(WatchWindowManager::create(dir.filePath(QStringLiteral("p.vantrelprj")), QString(), prompts, &compiled));
    }

    QTemporaryDir dir;
    VarCsvToMap compiled;
    ScriptedPrompts prompts;
    std::unique_ptr<WatchWindowManager> manager;
};

TEST_F(WatchTest, AGlobalDroppedTwiceIsOneRow)
{
    // The spy shows that a duplicate is turned away before the model announces anything. A view
    // told of a row that was not added would disagree with the list.
    QSignalSpy inserted(manager->watchModel(), &QAbstractItemModel::rowsInserted);
    manager->insertVariable(QStringLiteral("G1"));
    manager->insertVariable(QStringLiteral("G1"));
    EXPECT_EQ(manager->topLevelCount(), 1);
    EXPECT_EQ(inserted.count(), 1);
    // The short name "G1" was matched to CONFIG0.RES0.G1, the entry with index 1.
    EXPECT_EQ(manager->topLevelItems.first()->varIndex, 1);
    manager->insertVariable(QStringLiteral("MAIN.COUNT"));
    // Without the project the type of an instance member is unknown: an empty group.
    EXPECT_EQ(manager->topLevelItems.at(1)->itemType, PouItem);
}

// A global a program's body names, dropped as the program's external reference: a row with the value.
TEST_F(WatchTest, AnExternalReferenceOfAnInstanceIsARowWithItsValue)
{
    // The global is index 0 and the program's reference to it index 1. The expected 1 therefore
    // shows that the row is bound to the instance's own entry, not to the global behind it.
    compiled.parseText(QStringLiteral("// Programs\n0;CONFIG0.RES0.I0;MAIN;\n// Variables\n"
                                      "0;MEM;CONFIG0.RES0.DO3;CONFIG0.RES0.DO3;BOOL;BOOL;\n"
                                      "1;EXT;CONFIG0.RES0.I0.DO3;CONFIG0.RES0.I0.DO3;BOOL;BOOL;\n"));
    manager->insertVariable(QStringLiteral("MAIN.DO3"));
    ASSERT_EQ(manager->topLevelCount(), 1);
    const WatchItem *row = manager->topLevelItems.first();
    EXPECT_EQ(row->itemType, VarItem);
    EXPECT_EQ(row->varIndex, 1);
    EXPECT_TRUE(row->canWrite);
}

// An array or a structure dropped into the list: its elements and members as rows, by the build's table.
TEST_F(WatchTest, ArraysAndStructuresShowTheirElementsAsRows)
{
    // Entries 0, 3 and 5 stand for a whole array, structure and nested array; 1, 2, 4 and 6 are
    // the elements to show. Entry 7 shares the prefix "S" with the structure, so a match on the
    // bare prefix without a following "." or "[" would wrongly take it in.
    const QString table = QStringLiteral(
        "// Programs\n0;CONFIG0.RES0.I0;MAIN;\n// Variables\n"
        "0;FB;CONFIG0.RES0.GA;CONFIG0.RES0.GA;__IEC_ARRAY__1_t;;0\n"
        "1;VAR;CONFIG0.RES0.GA[1];CONFIG0.RES0.GA.value.table[0];INT;;0\n"
        "2;VAR;CONFIG0.RES0.GA[2];CONFIG0.RES0.GA.value.table[1];INT;;0\n"
        "3;VAR;CONFIG0.RES0.I0.S;CONFIG0.RES0.I0.S;POINT;;0\n"
        "4;VAR;CONFIG0.RES0.I0.S.X;CONFIG0.RES0.I0.S.value.X;REAL;;0\n"
        "5;ARRAY;CONFIG0.RES0.I0.S.V;CONFIG0.RES0.I0.S.value.V;ARRAY__2;;0\n"
        "6;VAR;CONFIG0.RES0.I0.S.V[0,1];CONFIG0.RES0.I0.S.value.V.table[0][1];BOOL;;0\n"
        "7;VAR;CONFIG0.RES0.I0.SX;CONFIG0.RES0.I0.SX;INT;;0\n");
    // Dropped before a build: nothing known yet, the rows come with the build.
    compiled.parseText(QString());
    manager->insertVariable(QStringLiteral("GA"));
    manager->insertVariable(QStringLiteral("MAIN.S"));
    ASSERT_EQ(manager->topLevelCount(), 2);
    // An index of -1 marks an item that the current table does not resolve. The item stays in the
    // list so that a later table can fill it.
    EXPECT_EQ(manager->topLevelItems.at(0)->varIndex, -1);
    compiled.parseText(table);
    // The spy starts after the two drops, so it counts what the refresh does. Starting the refresh
    // rebuilds both groups from the new table under one model reset, and the immediate stop adds
    // no second one.
    QSignalSpy reset(manager->watchModel(), &QAbstractItemModel::modelReset);
    manager->startRefresh();
    manager->stopRefresh();
    EXPECT_EQ(reset.count(), 1);
    QSignalSpy inserted(manager->watchModel(), &QAbstractItemModel::rowsInserted);
    manager->insertVariable(QStringLiteral("GA"));
    EXPECT_EQ(manager->topLevelCount(), 2) << "a second drop of the array adds nothing";
    EXPECT_EQ(inserted.count(), 0);
    // Flattens a group to "name=varName:varIndex" strings in row order, so one comparison covers
    // label, path, index and order together.
    auto rows = [](const WatchItem *group) {
        QStringList out;
        for (const WatchItem *c : group->children)
            out << QStringLiteral("%1=%2:%3").arg(c->name, c->varName).arg(c->varIndex);
        return out;
    };
    // These pointers are taken after the refresh has rebuilt the rows, and they stay in use to the
    // end of the test because nothing changes this list again.
    const WatchItem *array = manager->topLevelItems.at(0);
    const WatchItem *structure = manager->topLevelItems.at(1);
    EXPECT_EQ(array->itemType, PouItem);
    // The expected indices are not the leading numbers of the table. The entries for whole arrays
    // and structures are passed over in the count, so entries 1, 2, 4 and 6 get the indices 0, 1,
    // 2 and 3.
    EXPECT_EQ(rows(array), (QStringList {"[1]=GA[1]:0", "[2]=GA[2]:1"}));
    EXPECT_EQ(structure->itemType, PouItem);
    // MAIN.SX is another variable, not a member of S.
    EXPECT_EQ(rows(structure), (QStringList {"X=MAIN.S.X:2", "V[0,1]=MAIN.S.V[0,1]:3"}));
    for (const WatchItem *c : array->children)
        EXPECT_TRUE(c->canWrite);
    // The rows are kept with the list and read back as they were.
    const QString file = dir.filePath(QStringLiteral("watch.xml"));
    ASSERT_TRUE(manager->saveXml(file));
    // A second manager for the same project path reads the file just saved, while the first one
    // keeps its rows for the comparison.
    std::unique_ptr<WatchWindowManager> again(
        WatchWindowManager::create(dir.filePath(QStringLiteral("p.vantrelprj")), QString(), prompts, &compiled));
    ASSERT_EQ(again->topLevelCount(), 2);
    EXPECT_EQ(rows(again->topLevelItems.at(0)), rows(array));
    EXPECT_EQ(rows(again->topLevelItems.at(1)), rows(structure));
    QFile::remove(file);
}

TEST_F(WatchTest, WatchXmlRoundTrips)
{
    // The tree is built by hand: creating an item with a parent does not put it in that parent's
    // list, so each one is appended separately. The result is a group holding a read-only row and
    // an inner group with one writable row.
    WatchItem *group = manager->createPouItem(QStringLiteral("MAIN.fb1"), nullptr);
    manager->topLevelItems.append(group);
    group->children.append(manager->createVarItem(QStringLiteral("MAIN.COUNT"), QStringLiteral("COUNT"), false, group));
    WatchItem *inner = manager->createPouItem(QStringLiteral("c"), group);
    group->children.append(inner);
    inner->children.append(manager->createVarItem(QStringLiteral("X.Y"), QStringLiteral("Y"), true, inner));
    const QString path = dir.filePath(QStringLiteral("watch.xml"));
    ASSERT_TRUE(manager->saveXml(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The text is compared exactly, down to one space of indent per level and varIndex as the
    // first child. The 0 was found by name, as "MAIN.COUNT" is in the table.
    EXPECT_TRUE(text.startsWith("<Watch>\n <pouItem name=\"MAIN.fb1\">\n  <varItem name=\"COUNT\">\n   <varIndex>0</varIndex>"));
    // "X.Y" is not in the table, so its row is saved with -1.
    EXPECT_TRUE(text.contains("<varIndex>-1</varIndex>"));
    std::unique_ptr<WatchWindowManager> loaded(WatchWindowManager::create(dir.filePath(QStringLiteral("p.vantrelprj")), QString(), prompts, &compiled));
    // Comparing the XML of both lists covers every saved field at every depth; the checks below
    // name single properties so that a failure is easier to place.
    EXPECT_EQ(loaded->toXml(), manager->toXml());
    ASSERT_EQ(loaded->topLevelCount(), 1);
    const WatchItem *g = loaded->topLevelItems.first();
    EXPECT_FALSE(g->children.at(0)->canWrite);
    EXPECT_EQ(g->children.at(1)->children.at(0)->name, QStringLiteral("Y"));
    // The model reports the group's two direct children, the row and the inner group. The row
    // inside the inner group is not counted here.
    EXPECT_EQ(loaded->watchModel()->rowCount(loaded->watchModel()->index(0, 0)), 2);
}

TEST_F(WatchTest, StoredIndicesAndWritePermissions)
{
    QFile f(dir.filePath(QStringLiteral("watch.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Item a has a name the table lacks and a stored index, b has a known name in lower case, a
    // stale index and a permission that is neither true nor false, and c has nothing but its
    // label. The order of the child elements differs between a and b, so the reader must not
    // depend on it.
    f.write("<Other><varItem name=\"a\"><varIndex>7</varIndex><varName>UNKNOWN.X</varName>"
            "<varCanWrite>TRUE</varCanWrite></varItem><varItem name=\"b\"><varName>main.count</varName>"
            "<varIndex>9</varIndex><varCanWrite>yes</varCanWrite></varItem><!-- c --><varItem name=\"c\"/></Other>");
    f.close();
    std::unique_ptr<WatchWindowManager> m(WatchWindowManager::create(dir.filePath(QStringLiteral("p.vantrelprj")), QString(), prompts, &compiled));
    ASSERT_EQ(prompts.asked.size(), 1);
    // The comment and the "yes" would also be reasons to report the file, but there is a single
    // message and it names the root. The items are still read from under the foreign root.
    EXPECT_TRUE(prompts.asked.first().contains(QLatin1String("its root is \"Other\", not \"Watch\"")))
        << prompts.asked.first().toStdString();
    ASSERT_EQ(m->topLevelCount(), 3);
    // With no match for the name, the stored 7 is kept on loading. For b the name is found
    // regardless of case, and its table index 0 replaces the stored 9.
    EXPECT_EQ(m->topLevelItems.at(0)->varIndex, 7);
    EXPECT_TRUE(m->topLevelItems.at(0)->canWrite);
    EXPECT_EQ(m->topLevelItems.at(1)->varIndex, 0);
    // A permission that does not read counts as refused, while a missing one, as in c, leaves the
    // row writable.
    EXPECT_FALSE(m->topLevelItems.at(1)->canWrite);
    EXPECT_TRUE(m->topLevelItems.at(2)->canWrite);
    // The list of indices to read follows row order and leaves out c, which has no index.
    EXPECT_EQ(m->varIndexList(), (QList<int>{7, 0}));
    // Resolving again is stricter than loading: a name the table does not hold loses its stored
    // index, so a goes from 7 to -1 and would no longer be polled under a number that may belong
    // to another variable.
    m->resolveVariableIndices();
    EXPECT_EQ(m->topLevelItems.at(0)->varIndex, -1);
}

// A protected list asks the prompts it is handed for the password none was given for.
TEST_F(WatchTest, AProtectedListAsksTheHandedPrompts)
{
    manager->insertVariable(QStringLiteral("G1"));
    const QString path = dir.filePath(QStringLiteral("watch.xml"));
    ASSERT_TRUE(manager->saveXml(path));
    // The file is encrypted where it lies, so the new manager finds it under the usual name and
    // has to ask before it can read it.
    ASSERT_TRUE(encryptFile(path, QStringLiteral("pw")));
    // The handler has to set accepted as well as return the text; the flag is what tells an
    // entered password from a cancelled question.
    prompts.onText = [](const QString &, const QString &, const QString &, bool *accepted) {
        *accepted = true;
        return QStringLiteral("pw");
    };
    std::unique_ptr<WatchWindowManager> m(
        WatchWindowManager::create(dir.filePath(QStringLiteral("p.vantrelprj")), QString(), prompts, &compiled));
    // Comparing the whole list shows that exactly one question was asked and no warning followed
    // it.
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("text: Decode: Password:")});
    EXPECT_EQ(m->toXml(), manager->toXml());
}

TEST_F(WatchTest, DeepNestingStopsAtSixteen)
{
    QByteArray xml = "<Watch>";
    // Forty nested groups are well past the limit, so the reader has to stop by itself and not
    // because the file ends.
    for (int i = 0; i < 40; ++i)
        xml += "<pouItem name=\"g\">";
    for (int i = 0; i < 40; ++i)
        xml += "</pouItem>";
    xml += "</Watch>";
    QFile f(dir.filePath(QStringLiteral("watch.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    std::unique_ptr<WatchWindowManager> m(WatchWindowManager::create(dir.filePath(QStringLiteral("p.vantrelprj")), QString(), prompts, &compiled));
    int depth = 0;
    // Walks down the first child of each group. QList::value(0) gives a null pointer for an empty
    // list, which ends the loop at the deepest group that was read.
    for (const WatchItem *item = m->topLevelItems.value(0); item; item = item->children.value(0))
        ++depth;
    // Of the 40 groups the outer 16 are in the list and the inner 24 are dropped, which makes this
    // a file read in part.
    EXPECT_EQ(depth, 16);
    // The groups below are not read: the file is kept.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked.first().contains(QLatin1String("\"watch.xml.unread\""))) << prompts.asked.first().toStdString();
}

// What the list does not read, at any depth, keeps the file beside it as "watch.xml.unread"
// when it is read, and the user is told once; the items it reads are there. A list as
// the IDE writes it is read whole, and nothing is kept.
TEST_F(WatchTest, AListReadInPartIsKeptWhenRead)
{
    // One valid item, put into most of the cases so that each also shows that the unread part does
    // not cost the readable one.
    const QByteArray item = "<varItem name=\"n\"><varIndex>0</varIndex><varName>MAIN.COUNT</varName>"
                            "<varCanWrite>true</varCanWrite></varItem>";
    // A very long run of unknown elements must still lead to one message with one reason, not to a
    // message for each element.
    QByteArray many = "<Watch>" + item;
    for (int i = 0; i < 100000; ++i)
        many += "<entry/>";
    many += "</Watch>";
    // Each case pairs a file with the number of top-level rows expected from it and the reason
    // that goes into the warning's "%1". A group counts as one row whatever it contains.
    const struct
    {
        const char *what;
        QByteArray file;
        int items;
        const char *reason;
    } cases[] = {
        {"an element beside the items", "<Watch>" + item + "<plotItem name=\"p\"/></Watch>", 1,
         "it holds the element \"plotItem\" in \"Watch\", which is not read"},
        {"an element in a group", "<Watch><pouItem name=\"MAIN\">" + item + "<note>mine</note></pouItem></Watch>", 1,
         "it holds the element \"note\" in \"pouItem\", which is not read"},
        {"an element in an item",
         "<Watch><varItem name=\"n\"><varName>MAIN.COUNT</varName><colour>red</colour></varItem></Watch>", 1,
         "it holds the element \"colour\" in \"varItem\", which is not read"},
        {"an attribute of an item", "<Watch><varItem name=\"n\" colour=\"red\"/></Watch>", 1,
         "it holds the attribute \"colour\" on \"varItem\", which is not read"},
        {"text in a group", "<Watch><pouItem name=\"MAIN\">mine" + item + "</pouItem></Watch>", 1,
         "it holds text in \"pouItem\", which is not read"},
        {"a permission that does not read",
         "<Watch><varItem name=\"n\"><varCanWrite>yes</varCanWrite></varItem></Watch>", 1,
         "the value \"yes\" of \"varCanWrite\" is not read"},
        {"a comment among the items", "<Watch>" + item + "<!-- pump rows --></Watch>", 1,
         "it holds a comment in \"Watch\", which is not read"},
        {"a comment in an item",
         "<Watch><varItem name=\"n\"><!-- mine --><varName>MAIN.COUNT</varName></varItem></Watch>", 1,
         "it holds a comment in \"varItem\", which is not read"},
        {"a comment before the list", "<!-- line 3 -->\n<Watch>" + item + "</Watch>", 1,
         "it holds a comment beside \"Watch\", which is not read"},
        {"100 000 entries it does not know", many, 1, "it holds the element \"entry\" in \"Watch\", which is not read"},
    };
    const QString path = dir.filePath(QStringLiteral("watch.xml"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
        f.close();
        // The prompts object is shared by the managers of all cases, so its record is emptied
        // before each load whose messages are compared.
        prompts.asked.clear();
        std::unique_ptr<WatchWindowManager> m(
            WatchWindowManager::create(dir.filePath(QStringLiteral("p.vantrelprj")), QString(), prompts, &compiled));
        EXPECT_EQ(m->topLevelCount(), c.items);
        // The comparison is with the whole record, so a second warning or a different reason fails
        // it as well.
        EXPECT_EQ(prompts.asked,
                  QStringList{QStringLiteral("warning: warning: The file \"watch.xml\" could not be read whole (%1); it "
                                             "is kept as \"watch.xml.unread\", and a save writes only what was read.")
                                  .arg(QLatin1String(c.reason))});
        // The kept file has to be the original byte for byte, as the coming save replaces
        // "watch.xml" with the rows that were read.
        QFile kept(path + QStringLiteral(".unread"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.file);
        EXPECT_EQ(m->partlyRead().keptPath(), path + QStringLiteral(".unread"));
        // Written as the IDE writes it, the list reads whole: nothing more is kept.
        ASSERT_TRUE(m->saveXml(path));
        prompts.asked.clear();
        std::unique_ptr<WatchWindowManager> again(
            WatchWindowManager::create(dir.filePath(QStringLiteral("p.vantrelprj")), QString(), prompts, &compiled));
        // Here the new "watch.xml" is read while the kept copy still lies beside it; the copy's
        // presence alone must not make the list count as partly read.
        EXPECT_TRUE(again->partlyRead().isWhole()) << again->partlyRead().reason().toStdString();
        EXPECT_TRUE(prompts.asked.isEmpty());
        EXPECT_EQ(again->topLevelCount(), c.items);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".unread.1")));
        // With the copy removed, the next case can again expect the plain ".unread" name.
        ASSERT_TRUE(QFile::remove(path + QStringLiteral(".unread")));
    }
}

// A view reloads an open editor from the model when its cell is announced as changed, which would
// overwrite what the user is typing. The refresh therefore leaves out the edited row and announces
// the rows around it.
TEST_F(WatchTest, RefreshAnnouncesAllRowsButTheEditedOne)
{
    for (const char *name : {"A", "B", "C", "D", "E"})
        manager->insertVariable(QString::fromLatin1(name));
    WatchWindowModel *model = manager->watchModel();
    struct Case
    {
        int editing;
        QList<QPair<int, int>> ranges;
    };
    // With five rows, editing row 2 splits the announcement into 0 to 1 and 3 to 4. Editing the
    // first or last row leaves one range, without an empty one beside it, and -1 stands for no
    // edit, so 0 to 4 is announced in one go.
    for (const Case &c : {Case{2, {{0, 1}, {3, 4}}}, Case{0, {{1, 4}}}, Case{4, {{0, 3}}}, Case{-1, {{0, 4}}}}) {
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        model->editingRow = c.editing;
        manager->refreshValues();
        QList<QPair<int, int>> got;
        // The first two arguments of dataChanged are the top-left and bottom-right cells, so each
        // signal becomes a pair of first and last row.
        for (const auto &args : changed)
            got.append(qMakePair(args.at(0).toModelIndex().row(), args.at(1).toModelIndex().row()));
        EXPECT_EQ(got, c.ranges) << c.editing;
    }
}

TEST_F(WatchTest, ModelColumnsFlagsAndMoves)
{
    WatchWindowModel *model = manager->watchModel();
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Symbol"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    // G1 resolves to a variable row, while "MAIN.fb" is not in the table and becomes a group. The
    // flag checks below depend on having one of each.
    manager->insertVariable(QStringLiteral("G1"));
    manager->insertVariable(QStringLiteral("MAIN.fb"));
    // Editing is offered just in the value column of a variable row: not on its name, and not on a
    // group, which has no value of its own to write.
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());
    // Moving the first row up changes nothing, and neither does moving the last row down further
    // below. The call between them is the one that swaps the two rows.
    model->moveItemUp(model->index(0, 0));
    EXPECT_EQ(manager->topLevelItems.first()->name, QStringLiteral("G1"));
    model->moveItemDown(model->index(0, 0));
    EXPECT_EQ(manager->topLevelItems.first()->name, QStringLiteral("MAIN.fb"));
    model->moveItemDown(model->index(1, 0));
    EXPECT_EQ(manager->topLevelItems.last()->name, QStringLiteral("G1"));
    // After the swap row 0 is the group, so the variable is the row that remains.
    model->removeItem(model->index(0, 0));
    EXPECT_EQ(manager->topLevelCount(), 1);
}

// A null string is the refusal. Refused are an empty part between two dots, a name starting with a
// digit, bytes that announce 16 bytes of text but end there, and no data at all.
TEST(WatchDrop, OnlyWholeIdentifierPathsAreTaken)
{
    EXPECT_EQ(watchDropPath(dragData(QStringLiteral("MAIN.fb1.IN"))), QStringLiteral("MAIN.fb1.IN"));
    EXPECT_TRUE(watchDropPath(dragData(QStringLiteral("MAIN..X"))).isNull());
    EXPECT_TRUE(watchDropPath(dragData(QStringLiteral("1A"))).isNull());
    // The size is given explicitly because the literal begins with zero bytes, at which a plain C
    // string would end.
    EXPECT_TRUE(watchDropPath(QByteArray("\x00\x00\x00\x10", 4)).isNull());
    EXPECT_TRUE(watchDropPath(QByteArray()).isNull());
}

TEST_F(WatchTest, WidgetTakesDropsAndTheButtonsFollowTheRow)
{
    WatchWindowWidget widget;
    widget.setWatchManager(manager.get());
    WatchWindowView *view = widget.view();
    QMimeData mime;
    // Both entries are present and name different variables. The row that results is G1, so the
    // global entry is the one used when a drag carries both.
    mime.setData(QStringLiteral("instanceVariable"), dragData(QStringLiteral("MAIN.X")));
    mime.setData(QStringLiteral("globalVariable"), dragData(QStringLiteral("G1")));
    // The application delivers a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The events go to the viewport because an item view receives its mouse and drag events there,
    // not on its frame.
    QCoreApplication::sendEvent(view->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    ASSERT_EQ(manager->topLevelCount(), 1);
    EXPECT_EQ(manager->topLevelItems.first()->name, QStringLiteral("G1"));
    auto *remove = widget.findChild<QToolButton *>(QStringLiteral("removeButton"));
    // The row exists but none has been picked yet, so there is nothing for the button to act on.
    EXPECT_FALSE(remove->isEnabled());
    view->setCurrentIndex(manager->watchModel()->index(0, 0));
    // The slot is called by name in place of a real mouse click. The current index is set
    // beforehand, since a click would have set it and the button removes the current row.
    QMetaObject::invokeMethod(&widget, "on_treeView_clicked", Q_ARG(QModelIndex, manager->watchModel()->index(0, 0)));
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_EQ(manager->topLevelCount(), 0);
    // Taking the manager away must also leave the view without a model, so that the view holds no
    // pointer to a model it could outlive.
    widget.setWatchManager(nullptr);
    EXPECT_EQ(view->model(), nullptr);
}

// Once values are no longer read (live debugging ended, the link closed) no row shows one as if it were live.
TEST_F(WatchTest, StoppedRefreshLeavesNoValueShown)
{
    WatchWindowWidget widget;
    widget.setWatchManager(manager.get());
    manager->insertVariable(QStringLiteral("G1"));
    WatchItem *group = manager->createPouItem(QStringLiteral("fb"), nullptr);
    group->children.append(manager->createVarItem(QStringLiteral("MAIN.FB.Q"), QStringLiteral("Q"), true, group));
    // The view is already attached, so the hand-made append is enclosed in the model's begin and
    // end calls. The new row is 1 because G1 holds row 0.
    manager->watchModel()->beginInsertTopLevelRows(1, 1);
    manager->topLevelItems.append(group);
    manager->watchModel()->endInsertTopLevelRows();
    // The texts are set straight on the items. No monitor is attached, so nothing but the stop can
    // clear them afterwards.
    manager->topLevelItems.at(0)->valueText = QStringLiteral("TRUE");
    group->children.at(0)->valueText = QStringLiteral("FALSE");
    WatchWindowModel *model = manager->watchModel();
    // The value cell of the group's first child. A plain index is enough, as no rows are inserted
    // or removed while it is in use.
    const QModelIndex member = model->index(0, 1, model->index(1, 0));
    ASSERT_EQ(member.data().toString(), QStringLiteral("FALSE"));
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    manager->setRefreshPeriod([] { return 200; });
    manager->startRefresh();
    manager->stopRefresh();
    EXPECT_TRUE(model->index(0, 1).data().toString().isEmpty());
    EXPECT_TRUE(member.data().toString().isEmpty());
    // A dataChanged range covers cells under one parent, so announcing the top-level rows does not
    // reach the members of a group. Without a signal whose parent is the group, an expanded group
    // would go on painting the old text.
    bool memberAnnounced = false;
    for (const auto &args : changed)
        memberAnnounced = memberAnnounced || args.at(0).toModelIndex().parent() == model->index(1, 0);
    EXPECT_TRUE(memberAnnounced);
    widget.setWatchManager(nullptr);
}

// A selected row shows its value also while its window is not the active one (after a
// write the row stays selected, and the simulator's window is often in front).
TEST_F(WatchTest, SelectedRowOfAnInactiveWindowShowsItsValue)
{
    WatchWindowWidget widget;
    widget.setWatchManager(manager.get());
    manager->insertVariable(QStringLiteral("G1"));
    manager->topLevelItems.at(0)->valueText = QStringLiteral("TRUE");
    widget.resize(300, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    WatchWindowView *view = widget.view();
    const QModelIndex value = manager->watchModel()->index(0, 1);
    // Selects the value cell alone, so the grabbed area is painted in its selected state.
    view->selectionModel()->select(value, QItemSelectionModel::ClearAndSelect);
    // Another window in front.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QApplication::setActiveWindow(&other);
    // Activation comes through the window system's events, so the test waits until the other
    // window really is active before it looks at the cell.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    // The check is on painted pixels because the model would return "TRUE" even if the text were
    // drawn in the colour of its background.
    const QImage cell = view->viewport()->grab(view->visualRect(value)).toImage();
    // Inside the cell's border lines.
    const QRgb ground = cell.pixel(3, 3);
    int inked = 0;
    // Counts the pixels that differ from the background, leaving a margin of 3 on each side.
    // Invisible text would give 0.
    for (int x = 3; x < cell.width() - 3; ++x)
        for (int y = 3; y < cell.height() - 3; ++y)
            inked += cell.pixel(x, y) != ground;
    EXPECT_GT(inked, 10);
    widget.setWatchManager(nullptr);
}

// The period is the owner's at the moment each refresh starts.
TEST_F(WatchTest, RefreshTimerUsesThePeriodAtEachStart)
{
    WatchWindowWidget widget;
    widget.setWatchManager(manager.get());
    int period = 200;
    // The owner hands over a function, not a number. It captures the variable by reference, so
    // setting it to 350 later is seen when the next start calls the function.
    manager->setRefreshPeriod([&period] { return period; });
    manager->startRefresh();
    EXPECT_TRUE(manager->refreshTimer().isActive());
    EXPECT_EQ(manager->refreshTimer().interval(), 200);
    manager->stopRefresh();
    EXPECT_FALSE(manager->refreshTimer().isActive());
    period = 350;
    manager->startRefresh();
    EXPECT_EQ(manager->refreshTimer().interval(), 350);
    manager->stopRefresh();
    // A second stop without a start in between has to be harmless.
    manager->stopRefresh();
    EXPECT_FALSE(manager->refreshTimer().isActive());
    widget.setWatchManager(nullptr);
}

// The watch window against a controller on the link, its worker in a thread of its own as in the IDE.
class WatchLiveTest : public WatchTest
{
protected:
    void SetUp() override
    {
        WatchTest::SetUp();
        slave = std::make_unique<OnlineTestSlave>(OnlineTestSlave::Tcp, 1);
        // Every variable read is answered with the BOOL the test sets.
        slave->setOnlineHandler([this](const OnlineTestSlave::Bytes &r) {
            if (r.size() < 3 || r.at(1) != CMD_READ_VARS)
                return OnlineTestSlave::onlineReply(r, {0});
            const int k = r.at(2);
            OnlineTestSlave::Bytes data = {std::uint8_t(k)};
            // The size check ends the loop when a request is shorter than its count claims. For i
            // = 0 it needs 7 bytes and copies 3 to 6; for i = 1 it needs 11 and copies 7 to 10.
            // The four bytes go back unchanged, followed by six of value data, so one variable
            // makes 11 bytes with the count.
            for (int i = 0; i < k && r.size() >= size_t(7 + 4 * i); ++i) {
                data.insert(data.end(), r.begin() + 3 + 4 * i, r.begin() + 7 + 4 * i);
                data.insert(data.end(), {15, 1, 0, 0, 0, std::uint8_t(level.load() ? 1 : 0)});
            }
            return OnlineTestSlave::onlineReply(r, data);
        });
        // The worker is moved before the thread starts and before the connection is opened, so
        // queued calls to it run in the link's thread.
        worker->moveToThread(&linkThread);
        linkThread.start();
        controller.openTcpConnection(QStringLiteral("127.0.0.1"), slave->port(), 1);
        // The link comes up asynchronously; waiting here lets the test bodies assume a connected
        // controller.
        ASSERT_TRUE(QTest::qWaitFor([this] { return controller.modbusState() == ModbusWorker::Connected; }, 10000));
    }
    void TearDown() override
    {
        // The monitor belongs to this class and is destroyed before the base class's manager, so
        // the manager must let go of it first.
        manager->setMonitor(nullptr);
        controller.closeConnection();
        // The close is carried out by the worker, so its thread has to keep running until the
        // state has changed. Just then is the thread stopped, and the worker deleted once nothing
        // runs in it.
        EXPECT_TRUE(QTest::qWaitFor([this] { return controller.modbusState() == ModbusWorker::Unconnected; }, 10000));
        linkThread.quit();
        linkThread.wait();
        delete worker;
        WatchTest::TearDown();
    }

    std::unique_ptr<OnlineTestSlave> slave;
    // Atomic, so the handler may read it in another thread while the test changes it.
    std::atomic<bool> level{true};
    QThread linkThread;
    // Worker, controller and monitor are declared in the order in which each one's constructor
    // needs the one before it. The worker has no parent, which moveToThread requires.
    ModbusWorker *worker = new ModbusWorker();
    ModbusController controller{worker};
    Montior monitor{&controller, compiled};
};

// Each poll's answer shows in the view as it arrives, not one period later.
TEST_F(WatchLiveTest, AnAnswerShowsAsItArrives)
{
    WatchWindowWidget widget;
    widget.setWatchManager(manager.get());
    manager->insertVariable(QStringLiteral("G1"));
    manager->setMonitor(&monitor);
    manager->setRefreshPeriod([] { return 100; });
    const QModelIndex cell = widget.view()->model()->index(0, 1);
    // Connected after the monitor: runs once the monitor has taken the answer.
    QList<QPair<QString, QString>> answeredAndShown;
    QObject::connect(&controller, &ModbusController::readVarListComplete, &widget,
                     [&](bool, OnlineVarValueMap values) {
                         // Records the value in the answer next to what the cell shows at that
                         // moment. The 1 is G1's index in the table.
                         answeredAndShown.append(qMakePair(values.value(1).second, cell.data().toString()));
                     });
    QSignalSpy announced(manager->watchModel(), &QAbstractItemModel::dataChanged);
    manager->startRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answeredAndShown.isEmpty(); }, 10000));
    // From here the slave answers FALSE. If the view were brought up to date by the timer instead,
    // the first such answer would be paired with a cell still showing "TRUE".
    level = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return answeredAndShown.last().first == QLatin1String("FALSE"); }, 10000));
    for (const auto &pair : answeredAndShown)
        EXPECT_EQ(pair.second, pair.first);
    EXPECT_EQ(answeredAndShown.first().first, QStringLiteral("TRUE"));
    int cellAnnounced = 0;
    for (const auto &args : announced)
        cellAnnounced += args.at(0).toModelIndex() == cell;
    // At least one announcement for TRUE and one for FALSE; the text alone could be right in the
    // model without the view having been told to repaint.
    EXPECT_GE(cellAnnounced, 2);
    manager->stopRefresh();
    EXPECT_TRUE(cell.data().toString().isEmpty());
    widget.setWatchManager(nullptr);
}

// A value typed into a row that the variable cannot hold is told, and not written.
TEST_F(WatchLiveTest, ARefusedWriteSaysWhy)
{
    // The table has an element A[1] of type TIME but no entry for A itself; dropping "A" still
    // gives a group with that element below it.
    compiled.parseText(QStringLiteral("// Programs\n0;CONFIG0.RES0.I0;MAIN;\n// Variables\n"
                                      "0;VAR;CONFIG0.RES0.I0.COUNT;CONFIG0.RES0.I0.COUNT;INT;INT;\n"
                                      "1;VAR;CONFIG0.RES0.A[1];CONFIG0.RES0.A.value.table[0];TIME;;0\n"));
    WatchWindowWidget widget;
    widget.setWatchManager(manager.get());
    manager->setMonitor(&monitor);
    manager->insertVariable(QStringLiteral("A"));
    QSignalSpy refused(manager.get(), &WatchWindowManager::writeRefused);
    QSignalSpy writes(&controller, &ModbusController::requestWriteVar);
    QAbstractItemModel *model = widget.view()->model();
    // The value cell of A[1], the first child of the dropped group.
    const QModelIndex element = model->index(0, 1, model->index(0, 0));
    ASSERT_TRUE(element.isValid());
    // A leading 90m would be accepted, but after 1h the minutes may not exceed 59. The refusal
    // carries the variable's name and the reason as its two arguments.
    model->setData(element, QStringLiteral("T#1h90m"));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("A[1]"));
    EXPECT_EQ(refused.at(0).at(1).toString(),
              QStringLiteral("\"T#1h90m\": 90m is more than 59m; only the first unit may exceed its range"));
    model->setData(element, QStringLiteral("T#-5s"));
    EXPECT_EQ(refused.count(), 1);
    // One write in total, so the refused text sent nothing. The duration of -5 s is -5000 ms,
    // which is FFFFEC78 as a 32-bit two's complement number and 78 EC FF FF with the low byte
    // first.
    ASSERT_EQ(writes.count(), 1);
    EXPECT_EQ(writes.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(writes.at(0).at(3).toByteArray(), QByteArray("\x78\xEC\xFF\xFF", 4));
    // The next text is a valid duration, so its refusal can come just from the missing monitor.
    manager->setMonitor(nullptr);
    model->setData(element, QStringLiteral("T#1s"));
    ASSERT_EQ(refused.count(), 2);
    EXPECT_EQ(refused.at(1).at(1).toString(), QStringLiteral("live debugging is off"));
    widget.setWatchManager(nullptr);
}

// The monitor serves the editors too: a steady value it already held when a
// row came, which no answer will ever report as changed, shows all the same;
// at once on a drop, within a period for a row the list got otherwise.
TEST_F(WatchLiveTest, AValueTheMonitorAlreadyHoldsShowsOnANewRow)
{
    struct Case
    {
        const char *how;
        std::function<void(WatchWindowManager &)> add;
    };
    // The first way goes through insertVariable, as a drop does. The second adds the item inside a
    // model reset, so the value has to arrive through the periodic refresh.
    const Case cases[] = {
        {"dropped", [](WatchWindowManager &m) { m.insertVariable(QStringLiteral("G1")); }},
        {"listed", [](WatchWindowManager &m) {
             m.watchModel()->beginResetModelPublic();
             m.addVariable(QStringLiteral("G1"));
             m.watchModel()->endResetModelPublic();
         }},
    };
    // An editor's read: the monitor holds TRUE, and the controller keeps it.
    monitor.requestVariableValues({1});
    ASSERT_TRUE(QTest::qWaitFor([this] { return monitor.valueOf(1).text == QLatin1String("TRUE"); }, 10000));
    for (const Case &c : cases) {
        std::unique_ptr<WatchWindowManager> watch(
            WatchWindowManager::create(dir.filePath(QStringLiteral("q.vantrelprj")), QString(), prompts, &compiled));
        WatchWindowWidget widget;
        widget.setWatchManager(watch.get());
        watch->setMonitor(&monitor);
        watch->setRefreshPeriod([] { return 100; });
        watch->startRefresh();
        // The row is added after the refresh has started, so the start itself cannot have filled
        // it.
        c.add(*watch);
        const QModelIndex cell = widget.view()->model()->index(0, 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return cell.data().toString() == QLatin1String("TRUE"); }, 5000)) << c.how;
        watch->stopRefresh();
        widget.setWatchManager(nullptr);
        // TearDown detaches the fixture's own manager, not this one, so it is detached here.
        watch->setMonitor(nullptr);
    }
}

} // namespace
