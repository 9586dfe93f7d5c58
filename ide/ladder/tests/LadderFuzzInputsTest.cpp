// The ladder readers' fuzz targets over damaged input: nothing crashes or leaks.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <cstdint>

// The entry points of the three readers are declared here by hand, so these signatures must match
// the definitions the test links to. The tests expect 0 from every call.
int ldBodyFuzz(const uint8_t *data, size_t size);
int ldClipboardFuzz(const uint8_t *data, size_t size);
int ldCatalogueFuzz(const uint8_t *data, size_t size);

namespace {

using Target = int (*)(const uint8_t *, size_t);

int run(Target target, const QByteArray &bytes)
{
    return target(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

// Cuts the fixture from its first opening network tag through its last closing one, so whatever
// the file holds around the networks is left out.
QByteArray fixtureNetworks()
{
    QFile file(QStringLiteral(NOXA_TEST_DATA_DIR "/every_kind.xml"));
    file.open(QIODevice::ReadOnly);
    const QByteArray all = file.readAll();
    // sizeof counts the terminating zero, so 11 - 1 = 10 characters are added and the closing tag
    // stays inside the result.
    const int from = all.indexOf("<network>");
    const int to = all.lastIndexOf("</network>") + int(sizeof("</network>")) - 1;
    return all.mid(from, to - from);
}

// The fixture cut short at many points and with single bytes changed: every kind
// of element half-read, references broken, numbers garbled.
QList<QByteArray> mutations(const QByteArray &text)
{
    QList<QByteArray> out;
    // The first cut is at 0, which gives an empty input, then 53, 106 and so on. The whole text is
    // never among the cuts, so callers that want it run it themselves.
    for (int cut = 0; cut < text.size(); cut += 53)
        out << text.left(cut);
    const char replacements[] = {'"', '<', '9', '-', '\0', 'x'};
    int r = 0;
    for (int at = 7; at < text.size(); at += 41) {
        QByteArray changed = text;
        // One byte changes per copy and the replacements take turns: offset 7 gets the quote, 48
        // the opening bracket, 89 the digit. The zero byte lands inside the text, which is why
        // run() passes the size explicitly.
        changed[at] = replacements[r++ % int(sizeof replacements)];
        out << changed;
    }
    return out;
}

} // namespace

TEST(LadderFuzzInputs, DamagedBodiesLoadTranslateAndSave)
{
    // Beside plain gaps these hold lines that name themselves as their own neighbour, a negative
    // id, a huge pin count, and control characters in texts.
    const QByteArray damaged[] = {
        "",
        "<network/>",
        "<network><basicElements><contact localId=\"1\"/></basicElements></network>",
        "<network><leftMotherLine localId=\"1\"><outputPins><outputPin refLocalId=\"1\" isFuncPin=\"false\"/>"
        "</outputPins></leftMotherLine><rightMotherLine localId=\"1\"/></network>",
        "<network><fcFbBlockElements><fcBlock localId=\"-5\" increasePinCount=\"99999999\" "
        "extendPinStartIndex=\"-1\"/></fcFbBlockElements></network>",
        "<network><verticalLines><verticalLine localId=\"2\"><inputPins><inputPin refLocalId=\"2\" "
        "isFuncPin=\"false\"/></inputPins><outputPins><outputPin refLocalId=\"2\" isFuncPin=\"false\"/>"
        "</outputPins></verticalLine></verticalLines></network>",
        "<blockTitle title=\"\x01]]>\"><comment>\x02</comment></blockTitle>",
    };
    for (const QByteArray &input : damaged)
        EXPECT_EQ(run(ldBodyFuzz, input), 0) << input.toStdString();
    const QByteArray networks = fixtureNetworks();
    // An empty text yields no mutations, so without this stop the loop below would pass without
    // running anything.
    ASSERT_FALSE(networks.isEmpty());
    for (const QByteArray &input : mutations(networks))
        EXPECT_EQ(run(ldBodyFuzz, input), 0) << input.toStdString();
}

TEST(LadderFuzzInputs, DamagedPayloadsPasteNothingBadly)
{
    const QByteArray networks = fixtureNetworks();
    // The wrapper is mutated along with the networks: the first changed byte, at offset 7, falls
    // inside its opening tag.
    const QByteArray payload = "<LdSelectedNets>" + networks + "</LdSelectedNets>";
    EXPECT_EQ(run(ldClipboardFuzz, payload), 0);
    // The payload declares an entity of its own and uses it where networks belong.
    EXPECT_EQ(run(ldClipboardFuzz, "<!DOCTYPE x [<!ENTITY a \"b\">]><LdSelectedNets>&a;</LdSelectedNets>"), 0);
    EXPECT_EQ(run(ldClipboardFuzz, "<LdSelectedNets><pou/></LdSelectedNets>"), 0);
    for (const QByteArray &input : mutations(payload))
        EXPECT_EQ(run(ldClipboardFuzz, input), 0) << input.toStdString();
}

TEST(LadderFuzzInputs, DamagedCataloguesLoad)
{
    QFile file(QStringLiteral(NOXA_DIST_DIR "/cfg/LdContactsDefine.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray catalogue = file.readAll();
    // The undamaged catalogue goes first, so a failure here is not blamed on a mutation.
    EXPECT_EQ(run(ldCatalogueFuzz, catalogue), 0);
    EXPECT_EQ(run(ldCatalogueFuzz, "<x><Contact/><Coil Group=\"\"><Graphics/><Param1/></Coil></x>"), 0);
    for (const QByteArray &input : mutations(catalogue))
        EXPECT_EQ(run(ldCatalogueFuzz, input), 0);
}
