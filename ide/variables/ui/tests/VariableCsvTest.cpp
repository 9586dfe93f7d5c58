/*
 * Checks that variable lists survive the way to a CSV file and back, and that bad files are
 * refused. The first tests call the record reader, the field writer and the array parser directly.
 * The others go through exportCsv() and importCsv(), whose file choosers are answered with the
 * fixture's path, so path has to be set before each call. An import is all or nothing: a refusal
 * gives one warning and leaves rows and undo stack alone, while a success is a single undo step.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "variables/GlobalVariableTableManager.h"
#include "variables/ui/VarTableModel.h"
#include "variables/VariableCsv.h"
#include "VariableUiFixture.h"

namespace {
// The file chooser of either direction answers with the path the test set.
struct CsvFixture : ::testing::Test
{
    UiScope scope;
    QString path;
    QTemporaryDir dir;
    GlobalVariableTableManager list {nullptr};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The callbacks read path when they are called, so a test can change it between an export
        // and an import.
        scope.prompts.onSaveFile = [this](const QString &, const QString &, const QString &) { return path; };
        scope.prompts.onOpenFile = [this](const QString &, const QString &, const QString &) { return path; };
        scope.attach(list);
    }
    // Writes the bytes as given, without text mode, so that line ends and a byte order mark reach
    // the reader unchanged. A failed open ends this helper only, and the calling test goes on
    // after recording the failure.
    void importText(const QByteArray &bytes)
    {
        path = dir.filePath("in.csv");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk before the import opens the same file.
        file.close();
        list.importCsv(scope.prompts);
    }
};

const QByteArray header = "Name,Type,Address,Array,Init value,Attribute,Description\n";
} // namespace

TEST(CsvRecords, QuotesLineBreaksAndSeparators)
{
    // Covers a separator, doubled quotes and line breaks inside quotes, with both kinds of line
    // end. The empty line and the line of two blanks give no record, so four remain, while
    // "last;;" keeps its two empty fields.
    const QList<QStringList> records = readCsvRecords(
        "a;b;c\r\n\"x;y\";\"say \"\"hi\"\"\";\"two\nlines\"\r\n\r\n  \nlast;;\n\"cr\rinside\";1");
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records.at(0), (QStringList {"a", "b", "c"}));
    EXPECT_EQ(records.at(1), (QStringList {"x;y", "say \"hi\"", "two\nlines"}));
    EXPECT_EQ(records.at(2), (QStringList {"last", "", ""}));
    EXPECT_EQ(records.at(3), (QStringList {"cr\rinside", "1"}));
    EXPECT_EQ(csvField("cr\rx", ","), "\"cr\rx\"");
    // An array of two dimensions contains a comma in its text, so it needs quotes when the comma
    // separates fields. With a semicolon as separator, "[0..9]" is written bare.
    EXPECT_EQ(csvField("[0..9 ,1..2]", ","), "\"[0..9 ,1..2]\"");
    EXPECT_EQ(csvField("[0..9]", ";"), "[0..9]");
}

TEST(CsvRecords, ArrayTexts)
{
    struct Case
    {
        const char *text;
        bool valid;
        int dims;
    };
    // Empty text and "No" mean no array, with blanks around it allowed but not a lower-case "no".
    // Up to three dimensions pass. A fourth, a reversed range, a single dot or a missing bracket
    // fails, and so does 4294967296, which doesn't fit into a qint32.
    for (const Case &c : {Case {"", true, 0}, Case {" No ", true, 0}, Case {"no", false, 0}, Case {"[1..3]", true, 1},
             Case {"[-2..2 ,0..1]", true, 2}, Case {"[0..1,0..1, 0 .. 1]", true, 3},
             Case {"[0..1,0..1,0..1,0..1]", false, 0}, Case {"[a..b]", false, 0}, Case {"[0.59]", false, 0},
             Case {"[3..1]", false, 0}, Case {"[1..3", false, 0}, Case {"[0..4294967296]", false, 0}}) {
        QList<QPair<qint32, qint32>> ranges;
        EXPECT_EQ(parseCsvArrayText(c.text, &ranges), c.valid) << c.text;
        if (c.valid)
            EXPECT_EQ(ranges.size(), c.dims) << c.text;
    }
}

TEST_F(CsvFixture, ExportAndImportReproduceTheList)
{
    // Names in this list count as taken during an import, so it is emptied to let Level and Run
    // in.
    scope.names.globals.clear();
    Variable *a = addVariable(list, "Level", "INT");
    a->setAddress("%MW0.4");
    ArrayDefine array;
    array.fromRanges({qMakePair(-2, 2), qMakePair(0, 1)});
    a->setArrayDefine(array);
    a->setInitValue("3");
    a->setAttribute("RETAIN");
    // The comma, the quotes, the line break and the non-ASCII letter each need proper quoting or
    // encoding to come back unchanged.
    a->setDescription(QString::fromUtf8("level, \"tank\"\r\nsecond line \xC3\xBC"));
    addVariable(list, "Run");
    // The chosen path has no suffix, and the export has to add ".csv" itself.
    path = dir.filePath("out");
    list.exportCsv(scope.prompts);
    ASSERT_TRUE(QFile::exists(dir.filePath("out.csv")));
    QFile written(dir.filePath("out.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith(header));
    // The default address and attribute are written as empty fields and the missing array as "No".
    // On import they turn back into "AUTO" and "---", as checked below.
    EXPECT_TRUE(bytes.contains("Run,BOOL,,No,,,\n"));

    // A second, empty list is needed, since the first one already holds both names and would
    // refuse them as duplicates.
    GlobalVariableTableManager other(nullptr);
    scope.attach(other);
    path = dir.filePath("out.csv");
    other.importCsv(scope.prompts);
    ASSERT_TRUE(scope.warnings.isEmpty()) << qPrintable(scope.warnings.join(','));
    EXPECT_EQ(scope.prompts.asked, (QStringList {"save file: Export Golbar Variables: Export to csv(*.csv)",
                                       "open file: Import Field: Import Field(*.csv)"}));
    ASSERT_EQ(other.variableNames(), (QStringList {"Level", "Run"}));
    const Variable *b = other.variableAt(0);
    EXPECT_EQ(b->type(), "INT");
    EXPECT_EQ(b->storedAddress(), "%MW0.4");
    EXPECT_EQ(b->arrayInfo(), array);
    EXPECT_EQ(b->initValue(), "3");
    EXPECT_EQ(b->attribute(), "RETAIN");
    EXPECT_EQ(b->description(), a->description());
    EXPECT_EQ(other.variableAt(1)->attribute(), "---");
    EXPECT_EQ(other.variableAt(1)->storedAddress(), "AUTO");
    // One undo removes the whole import, one redo brings it back.
    EXPECT_EQ(other.model()->undoStack()->count(), 1);
    other.model()->undoStack()->undo();
    EXPECT_EQ(other.model()->rowCount(), 0);
    other.model()->undoStack()->redo();
    EXPECT_EQ(other.variableNames(), (QStringList {"Level", "Run"}));
}

TEST_F(CsvFixture, ExportOfAnEmptyListAsksNothingAndAFailedWriteIsReported)
{
    path = dir.filePath("empty.csv");
    list.exportCsv(scope.prompts);
    // With no rows the export stops before it asks for a file name, so neither a prompt nor a file
    // may appear.
    EXPECT_TRUE(scope.prompts.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    addVariable(list, "x");
    // The folder doesn't exist, so the file can't be opened for writing and exactly one warning is
    // expected.
    path = dir.filePath("missing/folder/x.csv");
    list.exportCsv(scope.prompts);
    EXPECT_EQ(scope.warnings.size(), 1);
}

TEST_F(CsvFixture, ExportUsesTheSettingsSeparator)
{
    struct Names : FakeNames
    {
        QString csvSeparator() const override { return ";"; }
    } names;
    list.setNameEnvironment(&names);
    addVariable(list, "x")->setDescription("a;b");
    path = dir.filePath("semi.csv");
    list.exportCsv(scope.prompts);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The description contains the separator in use and is therefore quoted, while under a comma
    // the same text could stand bare.
    EXPECT_EQ(file.readAll(),
        QByteArray("Name;Type;Address;Array;Init value;Attribute;Description\nx;BOOL;;No;;;\"a;b\"\n"));
}

TEST_F(CsvFixture, RefusedFilesChangeNothing)
{
    // Sets up the two sources of clashes outside the file: a name known elsewhere, and a row in
    // the list with its own name and address.
    scope.names.globals = QStringList {"Other"};
    addVariable(list, "Taken")->setAddress("%MX1.0");
    struct Case
    {
        QByteArray lines;
        const char *warning;
    };
    // Each file has one fault, so the warning shows which check caught it. Names are compared
    // without regard to case, types with it: TAKEN clashes with Taken, but bool is not BOOL. In
    // the first case the valid row "ok" must not be added either.
    const Case cases[] = {
        {"ok,BOOL\n1bad,BOOL\n", "There are illegal variable names!"},
        {"IF,BOOL\n", "There are illegal variable names!"},
        {"ok,BOOL\nTAKEN,BOOL\n", "Duplicate variable names!"},
        {"other,BOOL\n", "Duplicate variable names!"},
        {"a,BOOL\nA,BOOL\n", "Duplicate variable names!"},
        {"a,bool\n", "Contains incorrect type!"},
        {"a,BOOL,%MX1.0\n", "Duplicate address!"},
        {"a,BOOL,%MX2.0\nb,BOOL,%MX2.0\n", "Duplicate address!"},
        {"a,INT,%MX2.0\n", "Illegal address!"},
        {"a,BOOL,,[a..b]\n", "Invalid Array Format!"},
        {"a,BOOL,,no\n", "Invalid Array Format!"},
        {"a,BOOL,,[0.59]\n", "Invalid Array Format!"},
        {"a,BOOL,,[2..1]\n", "Invalid Array Format!"},
    };
    for (const Case &c : cases) {
        scope.warnings.clear();
        importText(header + c.lines);
        EXPECT_EQ(scope.warnings, QStringList {c.warning}) << c.lines.constData();
        EXPECT_EQ(list.variableNames(), QStringList {"Taken"}) << c.lines.constData();
        // The setup through addVariable() leaves no undo step, so any step found here would come
        // from the refused import.
        EXPECT_EQ(list.model()->undoStack()->count(), 0);
    }
}

TEST_F(CsvFixture, ImportReadsBomSemicolonsAndFewerFields)
{
    // Row b has only a name and becomes a BOOL. Row a asks for RETAIN without giving an address
    // and ends with "---", and the lower-case "constant" of row c is stored as CONSTANT.
    importText("\xEF\xBB\xBFName;Type;Address;Array;Init value;Attribute;Description\r\n"
               "a;INT;;[1..3];5;RETAIN;\"x;y\"\r\n\r\nb\r\nc;WORD;%QW0.1;;;constant\r\n");
    ASSERT_TRUE(scope.warnings.isEmpty()) << qPrintable(scope.warnings.join(','));
    ASSERT_EQ(list.variableNames(), (QStringList {"a", "b", "c"}));
    EXPECT_EQ(list.variableAt(0)->arrayInfo().toText(), "[1..3]");
    EXPECT_EQ(list.variableAt(0)->attribute(), "---");
    EXPECT_EQ(list.variableAt(0)->description(), "x;y");
    EXPECT_EQ(list.variableAt(1)->type(), "BOOL");
    EXPECT_EQ(list.variableAt(2)->attribute(), "CONSTANT");
    EXPECT_EQ(list.variableAt(2)->storedAddress(), "%QW0.1");
    // A file with nothing but the header is no error and adds nothing, so the three rows stay.
    importText(header);
    EXPECT_EQ(list.model()->rowCount(), 3);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
