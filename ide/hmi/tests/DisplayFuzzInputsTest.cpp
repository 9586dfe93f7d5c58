// The display readers' fuzz target over damaged files: nothing crashes or leaks,
// and every kind of element is read half-way.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <cstdint>

// Declared by hand, so it must keep the same signature as the definition in the fuzz target, or
// the test won't link.
int displayFileFuzz(const uint8_t *data, size_t size);

namespace {
int run(const QByteArray &bytes)
{
    return displayFileFuzz(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}
} // namespace

// The target returns 0 for whatever it is given. A display that does not read back whole calls
// abort, which ends the test program instead of failing one expectation.
TEST(DisplayFuzzInputs, DamagedDisplayFiles)
{
    QFile file(QStringLiteral(NOXA_TEST_DATA_DIR "/every_kind.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(run(text), 0);
    // Cuts the file to 0, 97, 194 and more bytes, so the first run gets an empty file.
    for (int cut = 0; cut < text.size(); cut += 97)
        EXPECT_EQ(run(text.left(cut)), 0);
    const char replacements[] = {'"', '<', '9', '-', '\0', 'x'};
    int r = 0;
    // Damages one byte at a time, at 7, 78, 149 and so on, in a fresh copy. The replacements take
    // turns, so the zero byte first lands at 7 + 4 * 71 = 291.
    for (int at = 7; at < text.size(); at += 71) {
        QByteArray changed = text;
        changed[at] = replacements[r++ % int(sizeof replacements)];
        EXPECT_EQ(run(changed), 0);
    }
    // Values that cutting and single bytes hardly produce: negative and huge sizes, a count of
    // 4294967295 that does not fit a signed 32-bit int, and coordinates that are not a number.
    const QByteArray odd[] = {
        "ENC1", "ENC1 garbage that is no cipher text",
        "<Display><DisplayPage><xDim>-5</xDim><yDim>99999</yDim></DisplayPage></Display>",
        "<Display><DisplayPage><displayItem type=\"DisplayGraphicsVariable\"><charCount>4294967295</charCount>"
        "<fontType>16</fontType></displayItem></DisplayPage></Display>",
        "<Display><DisplayPage><displayItem type=\"DisplayGraphicsVariable\"><formatType>77</formatType>"
        "<alignment>-3</alignment><wrAccess>9</wrAccess><fontType>1000</fontType></displayItem></DisplayPage></Display>",
        "<Display><DisplayPage><displayItem type=\"DisplayGraphicsPicture\"><picture>iVBORw0KGgo=</picture>"
        "<pictureWidth>100000</pictureWidth></displayItem></DisplayPage></Display>",
        "<Display><DisplayPage><displayItem type=\"DisplayGraphicsText\"><font>,,,,,</font><x>nan</x><y>1e308</y>"
        "</displayItem></DisplayPage></Display>"};
    for (const QByteArray &o : odd)
        EXPECT_EQ(run(o), 0);
}
