/*
 * Runs the CMake script that turns the converter's function table into the IDE's table, and checks
 * the result through the IDE's own reader. generate() runs the script and loads the written file,
 * and find() looks up single records in what it returns. The second test starts CMake itself,
 * because there the run has to fail.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "project/PouLibraryReader.h"

namespace {
// The -D definitions must come before -P for the script to see them. The checks are EXPECT because
// gtest's ASSERT macros need a function that returns void.
QList<IECStandardFuncPara> generate(const QString &source, const QString &target)
{
    QProcess cmake;
    cmake.start(QStringLiteral(VANTREL_CMAKE),
        {"-DSOURCE=" + source, "-DTARGET=" + target, "-P", QStringLiteral(VANTREL_STD_TABLE_SCRIPT)});
    EXPECT_TRUE(cmake.waitForFinished(60000));
    EXPECT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();
    return PouLibraryReader::loadStandardFunctions(target);
}

// The result points into the caller's list, so it holds only while that list lives unchanged. It
// is null when no record has the name.
const IECStandardFuncPara *find(const QList<IECStandardFuncPara> &records, const QString &name)
{
    for (const IECStandardFuncPara &r : records) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}
} // namespace

TEST(StdTableGenerator, TurnsTheConverterTableIntoTheIdeTable)
{
    QTemporaryDir dir;
    // The test does not create the cfg directory, so the script has to do it.
    const QList<IECStandardFuncPara> records
        = generate(QStringLiteral(NOXA_TEST_DATA_DIR) + "/converter_std.csv", dir.filePath("cfg/iec_std.csv"));
    // The IDE expands the plain conversion itself: 364 typed conversions.
    int conversions = 0;
    for (const IECStandardFuncPara &r : records)
        conversions += r.comment == "Data type conversion" ? 1 : 0;
    EXPECT_EQ(conversions, 364);
    const IECStandardFuncPara *intToReal = find(records, "INT_TO_REAL");
    // Stops before the pointer is used, as an absent record gives null.
    ASSERT_NE(intToReal, nullptr);
    EXPECT_EQ(intToReal->funcType, "Basic Type conversion");

    // Other generic rows become the concrete functions the converter names.
    for (const char *name : {"WORD_BCD_TO_UINT", "LREAL_TRUNC_DINT", "NOT_BOOL", "NOT_WORD"})
        EXPECT_NE(find(records, name), nullptr) << name;
    EXPECT_EQ(find(records, "WORD_BCD_TO_INT"), nullptr);
    EXPECT_EQ(find(records, "WORD_BCD_TO_UINT")->inputs, QStringList {"WORD"});
    EXPECT_EQ(find(records, "LREAL_TRUNC_DINT")->comment, "Rounding  down");

    const IECStandardFuncPara *add = find(records, "ADD");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->funcType, "Arithmetic");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(add->inputs, (QStringList {"ANY_NUM", "ANY_NUM"}));
    EXPECT_TRUE(add->extensible);
    EXPECT_EQ(add->baseInputNo, 1);
    EXPECT_EQ(find(records, "SHL")->inputs, (QStringList {"ANY_BIT", "N"}));
    EXPECT_EQ(find(records, "SHL")->comment, "Shift [left]");
    EXPECT_NE(find(records, "NOT"), nullptr);
}

TEST(StdTableGenerator, WithoutTheConverterTableTheBuildFails)
{
    QTemporaryDir dir;
    QProcess cmake;
    cmake.start(QStringLiteral(VANTREL_CMAKE),
        {"-DSOURCE=" + dir.filePath("missing.csv"), "-DTARGET=" + dir.filePath("iec_std.csv"), "-P",
            QStringLiteral(VANTREL_STD_TABLE_SCRIPT)});
    // The exit code tells nothing until the process has finished, hence ASSERT here.
    ASSERT_TRUE(cmake.waitForFinished(60000));
    EXPECT_NE(cmake.exitCode(), 0);
    // The error output must contain "missing", which is part of the absent source's file name, and
    // no target may be left behind.
    EXPECT_TRUE(cmake.readAllStandardError().contains("missing"));
    EXPECT_FALSE(QFile::exists(dir.filePath("iec_std.csv")));
}
