// The black-and-white conversions, the button picture and the default
// display format of each data type.
#include "HmiFixture.h"

#include "hmi/DisplayGraphicsButton.h"
#include "hmi_resources/LcdRendering.h"
#include "foundation/Utils.h"

#include <QBuffer>

// The weights of the three colours add up to 32, so 129 in each gives 129 * 32 = 4128. One step
// less red takes off 11 and gives 4117, which puts the limit between these two sums.
TEST(LcdRendering, BlackAndWhiteThreshold)
{
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(128, 129, 129, 255)); // 4117: black
    img.setPixel(1, 0, qRgba(129, 129, 129, 255)); // 4128: white
    img.setPixel(2, 0, qRgba(0, 0, 0, 0)); // transparent counts as black
    const QImage bw = toBlackAndWhite(img);
    EXPECT_EQ(bw.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(bw.pixel(1, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(bw.pixel(2, 0), qRgba(0, 0, 0, 255));
}

// Both limits belong to the upper side: alpha 127 turns fully transparent and 128 opaque, grey 127
// turns black and 128 white.
TEST(LcdRendering, KeepingTransparencyLimits)
{
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(0, 0, 0, 127));
    img.setPixel(1, 0, qRgba(127, 127, 127, 128));
    img.setPixel(2, 0, qRgba(128, 128, 128, 128));
    const QImage out = toBlackAndWhiteKeepingTransparency(img, 128, 128);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(out.pixel(1, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(out.pixel(2, 0), qRgba(255, 255, 255, 255));
}

TEST(LcdRendering, DefaultFormatsAndTypeNumbers)
{
    const std::pair<const char *, const char *> cases[] = {{"BOOL", "%d"}, {"LWORD", "%d"}, {"UDINT", "%u"},
                                                           {"TOD", "%h:m:s"}, {"REAL", "%f"}, {"LREAL", "%lf"},
                                                           {"TIME", "%D"}, {"DT", "%Y-M-D"}, {"STRING", "%s"},
                                                           {"MyType", "%d"}, {"", ""}};
    // A type name that is not known falls back to "%d", while an empty name gives an empty format.
    for (const auto &c : cases)
        EXPECT_EQ(defaultDisplayFormat(c.first), QString(c.second)) << c.first;
    EXPECT_TRUE(sameTypeNumber("INT", "INT"));
    EXPECT_FALSE(sameTypeNumber("INT", "DINT"));
    EXPECT_FALSE(sameTypeNumber("", "INT"));
    // Two unknown names count as the same type, since neither has a number of its own.
    EXPECT_TRUE(sameTypeNumber("A", "B"));
}

TEST(LcdRendering, TextPicturesFitTheLcdBands)
{
    // The display image finds enumeration pictures by fixed band counts.
    const QImage p8 = renderTextImage(QStringLiteral("Motor on"), 8, lcdFamilyForPixelSize(8));
    // Sizes 12 and 16 must come out 9 to 16 rows high, which is two bands of eight; size 8 has to
    // fit into one.
    const QImage p12 = renderTextImage(QStringLiteral("Motor on"), 12, lcdFamilyForPixelSize(12));
    const QImage p16 = renderTextImage(QStringLiteral("Motor on"), 16, lcdFamilyForPixelSize(16));
    ASSERT_FALSE(p8.isNull());
    EXPECT_LE(p8.height(), 8);
    EXPECT_GT(p12.height(), 8);
    EXPECT_LE(p12.height(), 16);
    EXPECT_GT(p16.height(), 8);
    EXPECT_LE(p16.height(), 16);
}

TEST(LcdRendering, ButtonImagePositionAndFrames)
{
    DisplayGraphicsButton button;
    button.setPictureWidth(20);
    button.setPictureHeight(12);
    button.setBorderPoint(1);
    button.setAlignment(DisplayGraphicsObject::AlignRight);
    // Right-aligned: 20 - 10 + 1 for the border gives x = 11. Vertically centred: (12 - 6) / 2 + 1
    // gives y = 4.
    EXPECT_EQ(button.imagePosition(QSize(10, 6)), QPoint(11, 4));
    button.setIsImageFlag(true);
    button.setImageBase64(QStringLiteral("not an image"));
    const QImage face = button.facePicture();
    // The border is added on both sides: 20 + 2 by 12 + 2. Text that is no image leaves the face
    // white inside its black frame.
    ASSERT_EQ(face.size(), QSize(22, 14));
    EXPECT_EQ(face.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(face.pixel(5, 5), qRgba(255, 255, 255, 255));
}
