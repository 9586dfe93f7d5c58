// The body reader's fuzz target over damaged bodies: nothing crashes or leaks.
#include <gtest/gtest.h>

#include <QByteArray>

// Feeds a fixed table of damaged body fragments to the fuzz entry point as raw bytes and expects 0
// for each of them. This way the known awkward shapes are tried in an ordinary test run, without a
// fuzzing engine.
int cfcBodyFuzz(const uint8_t *data, size_t size);

TEST(CfcFuzzInputs, DamagedBodiesLoadAndSave)
{
    // Among the entries are a branch point that refers to itself and a pair that refer to each
    // other, 1 to 2 and 2 to 1, with a variable hanging on the loop. A search for the source of a
    // line must come to an end on these. Others have missing ids, coordinates that are huge or no
    // number, and a duration with more digits than a 64-bit integer holds.
    const char *const inputs[] = {
        "",
        "<block/>",
        "<block localId=\"x\"><inputVariables><variable formalParameter=\"EN\" negated=\"true\"/></inputVariables></block>",
        "<branchPoint localId=\"1\"><position x=\"0\" y=\"0\"/><connectionPointIn><graphicsConnection refLocalId=\"1\"/>"
        "</connectionPointIn></branchPoint>",
        "<branchPoint localId=\"1\"><position x=\"0\" y=\"0\"/><connectionPointIn><graphicsConnection refLocalId=\"2\"/>"
        "</connectionPointIn></branchPoint><branchPoint localId=\"2\"><position x=\"0\" y=\"0\"/><connectionPointIn>"
        "<graphicsConnection refLocalId=\"1\"/></connectionPointIn></branchPoint>"
        "<outVariable localId=\"3\"><position x=\"9\" y=\"9\"/><connectionPointIn><graphicsConnection refLocalId=\"2\"/>"
        "</connectionPointIn><expression>X</expression></outVariable>",
        "<connector localId=\"1\" name=\"C1\"><position x=\"0\" y=\"0\"/><connectionPointIn><graphicsConnection "
        "refLocalId=\"2\"/></connectionPointIn></connector><continuation localId=\"2\" name=\"C1\"><position x=\"0\" "
        "y=\"0\"/></continuation>",
        "<inVariable localId=\"1\"><position x=\"1e308\" y=\"nan\"/><expression>A</expression></inVariable>",
        "<comment localId=\"1\"><position x=\"0\" y=\"0\"/><content><xhtml:p/><xhtml:p/></content></comment>",
        // special-function blocks with damaged settings
        "<block localId=\"1\" typeName=\"On_Delay\" isLogoFB=\"TRUE\"><position x=\"0\" y=\"0\"/><initValues>"
        "<initValue/><initValue paramName=\"T\"/><initValue value=\"1\"/><x/>text<initValues><initValue "
        "paramName=\"T\" value=\"T#99999999999999999999h\"/></initValues></initValues></block>",
        "<block localId=\"1\" typeName=\"No_Such\" instanceName=\"\" isLogoFB=\"true\"><initValues>"
        "<initValue paramName=\"\x01\" value=\"&amp;\"/></initValues></block>",
        "<block localId=\"2\" typeName=\"Weekly_Timer\" isLogoFB=\"true\"><position x=\"-1e9\" y=\"5\"/>"
        "<initValues><initValue paramName=\"PulseOut_EN\" value=\"maybe\"/></initValues></block>",
    };
    for (const char *input : inputs) {
        // The length is found by looking for the terminating zero, so an entry cannot contain a
        // zero byte itself.
        const QByteArray bytes(input);
        // The reader gets the size without the terminator and must not rely on one. A failure
        // prints the fragment that caused it.
        EXPECT_EQ(cfcBodyFuzz(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0)
            << input;
    }
}
