// The clipboard reader's fuzz target over damaged payloads: nothing crashes or
// leaks, and a declared document type or an oversized payload pastes nothing.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMimeData>

#include "cfc/CfcClipboard.h"

// Feeds malformed clipboard payloads to the fuzz entry point, then checks CfcClipboard's own two
// stages directly. The entry point is declared here by hand, so this signature must match its
// definition. In the direct checks, payloadText gets the text out of the MIME data and parse turns
// text into a document.
int cfcClipboardFuzz(const uint8_t *data, size_t size);

TEST(CfcClipboardFuzzInputs, DamagedPayloadsPasteSafely)
{
    // The inputs include a branch point that names itself as its source, two connectors sharing
    // index 5 with one continuation, and two variables with the same localId. The explicit length
    // 38 (14 + 1 + 8 + 15) keeps the bytes after the embedded NUL, where a plain literal would
    // end.
    const QByteArray inputs[] = {
        "",
        "<cfcClipboard/>",
        "<cfcClipboard><block localId=\"1\" typeName=\"TON\" instanceName=\"T\"><position x=\"1e9\" y=\"-5\"/>"
        "</block></cfcClipboard>",
        "<cfcClipboard><branchPoint localId=\"1\"><position x=\"0\" y=\"0\"/><connectionPointIn><connection "
        "refLocalId=\"1\"/></connectionPointIn></branchPoint></cfcClipboard>",
        "<cfcClipboard><connector localId=\"1\" name=\"C5\" myIndex=\"5\"><position x=\"0\" y=\"0\"/></connector>"
        "<connector localId=\"2\" name=\"C5\" myIndex=\"5\"><position x=\"0\" y=\"0\"/></connector>"
        "<continuation localId=\"3\" name=\"C5\" myIndex=\"5\"><position x=\"0\" y=\"0\"/></continuation>"
        "</cfcClipboard>",
        "<!DOCTYPE cfcClipboard [<!ENTITY e \"x\">]><cfcClipboard><comment localId=\"1\">&e;</comment></cfcClipboard>",
        QByteArray("<cfcClipboard>\0<block/></cfcClipboard>", 38),
        "<cfcClipboard><inVariable localId=\"1\"><position x=\"0\" y=\"0\"/><expression>a</expression></inVariable>"
        "<inVariable localId=\"1\"><position x=\"20\" y=\"0\"/><expression>b</expression></inVariable>"
        "<outVariable localId=\"2\"><position x=\"200\" y=\"0\"/><connectionPointIn><connection refLocalId=\"1\"/>"
        "</connectionPointIn><expression>c</expression></outVariable></cfcClipboard>",
    };
    for (const QByteArray &input : inputs) {
        EXPECT_EQ(cfcClipboardFuzz(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0)
            << input.constData();
    }
}

TEST(CfcClipboardFuzzInputs, DocumentTypesAndOversizedPayloadsAreRefused)
{
    QDomDocument document;
    EXPECT_FALSE(CfcClipboard::parse(QStringLiteral("<!DOCTYPE cfcClipboard [<!ENTITY e \"x\">]><cfcClipboard/>"),
                                     &document));
    EXPECT_FALSE(CfcClipboard::parse(QStringLiteral("<project/>"), &document));
    EXPECT_TRUE(CfcClipboard::parse(QStringLiteral("<cfcClipboard/>"), &document));
    QMimeData big;
    // The padding alone is MaxBytes long, so the two tags push the payload 29 bytes over the
    // limit.
    big.setData(CfcClipboard::MimeType, "<cfcClipboard>" + QByteArray(CfcClipboard::MaxBytes, ' ') + "</cfcClipboard>");
    QString text;
    EXPECT_FALSE(CfcClipboard::payloadText(&big, &text));
    QMimeData cut;
    // The 20 bytes are 15 of markup, one NUL and 4 of trailing text. The text is expected to end
    // at the NUL.
    cut.setData(CfcClipboard::MimeType, QByteArray("<cfcClipboard/>\0junk", 20));
    ASSERT_TRUE(CfcClipboard::payloadText(&cut, &text));
    EXPECT_EQ(text, QStringLiteral("<cfcClipboard/>"));
    EXPECT_FALSE(CfcClipboard::payloadText(nullptr, &text));
}
