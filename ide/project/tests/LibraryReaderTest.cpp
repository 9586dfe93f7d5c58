/*
 * Reads POU libraries and the table of standard functions into plain records and compares these
 * with the test data. The library reader is lenient about a file that simply ends too early and
 * keeps what it got so far, but it gives up everything for a document type or for nesting past its
 * limit. A missing file yields an empty list from both readers. Many checks go by position, so the
 * order of the test data matters.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "project/PouLibraryReader.h"

namespace {
const QString dataDir = QStringLiteral(NOXA_TEST_DATA_DIR);
}

TEST(LibraryReader, ReadsPousOfTheFirstPousElement)
{
    const QList<FuncBlockPara> records = PouLibraryReader::readPouLibrary(dataDir + "/library.poulib");
    // All four POUs become records here, while PouCommands::importPous takes only three from the
    // same file.
    ASSERT_EQ(records.size(), 4);
    const FuncBlockPara &scale = records.at(0);
    EXPECT_EQ(scale.name, "Scale");
    EXPECT_FALSE(scale.isFunctionBlock);
    // The type is given by its name, also where it is not an elementary one, as with "Ratio" here
    // and "Flag" below.
    EXPECT_EQ(scale.returnType, "Ratio");
    EXPECT_EQ(scale.documentation, "scales a value");
    ASSERT_EQ(scale.inputs.size(), 1);
    EXPECT_EQ(scale.inputs.first().type, "INT");
    EXPECT_EQ(scale.inputs.first().initialValue, "2");
    EXPECT_EQ(scale.inputs.first().documentation, "raw input");
    EXPECT_TRUE(scale.inputs.first().isConfigPar);
    ASSERT_EQ(scale.outputs.size(), 1);
    EXPECT_EQ(scale.outputs.first().type, "Flag");
    EXPECT_TRUE(scale.localVariables.isEmpty());

    const FuncBlockPara &block = records.at(1);
    EXPECT_TRUE(block.isFunctionBlock);
    EXPECT_TRUE(block.isLogoFB);
    EXPECT_TRUE(block.returnType.isEmpty());
    // The type name arrives in lower case, unlike "INT" above, so comparing type names has to
    // allow for both.
    EXPECT_EQ(block.inouts.first().type, "string");
    EXPECT_EQ(block.localVariables.size(), 1);
    EXPECT_TRUE(block.documentation.isEmpty());

    // A program carries both flags, so code that tells the kinds apart must ask for isProgram
    // first.
    EXPECT_TRUE(records.at(2).isProgram);
    EXPECT_TRUE(records.at(2).isFunctionBlock);
    EXPECT_FALSE(records.at(3).isProgram);
    EXPECT_TRUE(records.at(3).isFunctionBlock);
}

TEST(LibraryReader, BrokenAndMissingFiles)
{
    EXPECT_TRUE(PouLibraryReader::readPouLibrary(dataDir + "/none.poulib").isEmpty());
    QTemporaryDir dir;
    QFile cut(dir.filePath("cut.poulib"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The text stops inside the type of y, with every outer element still open, and B has no
    // pouType.
    cut.write("<project><types><pous><pou name=\"A\" pouType=\"function\"/>"
              "<pou name=\"B\"><interface><inputVars><variable name=\"x\"><type><INT/></type></variable>"
              "<variable name=\"y\"><type>");
    cut.close();
    const QList<FuncBlockPara> records = PouLibraryReader::readPouLibrary(cut.fileName());
    // A was complete, and B counts although its end tag never came.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(1).name, "B");
    ASSERT_EQ(records.at(1).inputs.size(), 2);
    EXPECT_EQ(records.at(1).inputs.at(0).type, "INT");
    // The variable is kept with its name even though its type was cut off.
    EXPECT_EQ(records.at(1).inputs.at(1).name, "y");
    // A document type or nesting past the reader's limit: nothing at all.
    const QByteArray pou = "<project><types><pous><pou name=\"A\" pouType=\"function\"/>";
    // Both texts contain the same POU A that a merely cut file would deliver, so an empty result
    // shows that records already read are thrown away.
    for (const QByteArray &text : {"<!DOCTYPE project [<!ENTITY e \"x\">]>" + pou,
                                   pou + QByteArray("<pou>").repeated(30000)}) {
        QFile hostile(dir.filePath("hostile.poulib"));
        ASSERT_TRUE(hostile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        hostile.write(text);
        hostile.close();
        EXPECT_TRUE(PouLibraryReader::readPouLibrary(hostile.fileName()).isEmpty());
    }
}

TEST(StandardFunctionTable, ReadsTheSection)
{
    const QList<IECStandardFuncPara> records
        = PouLibraryReader::loadStandardFunctions(dataDir + "/standard_functions.csv");
    ASSERT_FALSE(records.isEmpty());
    const IECStandardFuncPara &first = records.first();
    EXPECT_EQ(first.name, "FIRST");
    EXPECT_TRUE(first.funcType.isEmpty());
    EXPECT_EQ(first.baseInputNo, 0);
    // No inputs gives a list with one empty string, not an empty list, so its size cannot be used
    // to count the inputs.
    EXPECT_EQ(first.inputs, QStringList {""});
    EXPECT_TRUE(first.extensible);
    const IECStandardFuncPara &add = records.at(1);
    EXPECT_EQ(add.funcType, "Arithmetic");
    EXPECT_EQ(add.inputs, (QStringList {"ANY_NUM", "ANY_NUM"}));
    EXPECT_FALSE(records.at(2).extensible);
    EXPECT_EQ(records.at(2).filter, "F1");
    EXPECT_EQ(records.at(2).funcType, "Arithmetic");

    QList<IECStandardFuncPara> conversions;
    // Both fields are compared, so other rows of the type "Conversion" stay out of the count.
    for (const IECStandardFuncPara &r : records)
        if (r.funcType == "Conversion" && r.comment == "conversion")
            conversions << r;
    ASSERT_EQ(conversions.size(), 364);
    EXPECT_EQ(conversions.first().name, "USINT_TO_UINT");
    EXPECT_EQ(conversions.last().inputs, QStringList {"STRING"});
    EXPECT_EQ(conversions.last().output, "LREAL");
    // No type is converted to itself.
    for (const IECStandardFuncPara &r : conversions)
        EXPECT_NE(r.inputs.first(), r.output);

    QStringList fromBcd, toBcdOutputs, toBcdUnsigned;
    for (const IECStandardFuncPara &r : records) {
        if (r.comment == "from BCD")
            fromBcd << r.name + "<" + r.inputs.first();
        // Sorted by input type: USINT, UINT, UDINT and ULINT start with "U" and have a bit string
        // of matching width as output, BYTE for USINT up to LWORD for ULINT. The four other inputs
        // have an empty output.
        if (r.comment == "to BCD")
            (r.inputs.first().startsWith("U") ? toBcdUnsigned : toBcdOutputs) << r.output;
    }
    EXPECT_EQ(
        fromBcd, (QStringList {"BCD_TO_USINT<BYTE", "BCD_TO_UINT<WORD", "BCD_TO_UDINT<DWORD", "BCD_TO_ULINT<LWORD"}));
    EXPECT_EQ(toBcdOutputs, (QStringList {"", "", "", ""}));
    EXPECT_EQ(toBcdUnsigned, (QStringList {"BYTE", "WORD", "DWORD", "LWORD"}));

    // The blank at the end of the name is kept; names are not trimmed.
    EXPECT_EQ(records.at(records.size() - 2).name, "TRAIL ");
    // The second header line is taken as an ordinary record and closes the list.
    EXPECT_EQ(records.last().name, "second header");
    EXPECT_TRUE(PouLibraryReader::loadStandardFunctions(dataDir + "/none.csv").isEmpty());
}
