// The display image "lcd.bin": header, sections, every record kind, the
// binding of variables and the writer's build errors.
#include "HmiFixture.h"

#include "hmi_resources/DisplayEnumComponent.h"
#include "hmi/DisplayImage.h"
#include "hmi_resources/DisplayStringListComponent.h"
#include "hmi/DisplayGraphicsAnimation.h"
#include "hmi/DisplayGraphicsButton.h"
#include "hmi/DisplayGraphicsStringList.h"
#include "hmi/DisplayGraphicsText.h"
#include "hmi/DisplayGraphicsVariable.h"
#include "hmi_resources/DisplayImageListComponent.h"
#include "hmi_resources/EnumerativesRootComponent.h"
#include "hmi_resources/ImageListRootComponent.h"
#include "hmi_resources/StringListRootComponent.h"
#include "foundation/Utils.h"
#include "online/VarCsvToMap.h"

#include <cstring>

namespace {
// Assembles four bytes from the least significant upwards: the loop starts at the highest address,
// so the bytes 10 04 00 00 read as 0x410, which is 1040. The quint8 cast matters where char is
// signed, since a byte such as 0xFF would otherwise widen to a negative number and overwrite the
// bits gathered so far.
quint32 u32(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Reads the same four bytes as signed, so FF FF FF FF comes out as -1, the value the records carry
// where they have no variable or page.
qint32 i32(const QByteArray &b, int at) { return qint32(u32(b, at)); }

// The compiled variables the display of each test binds to.
VarCsvToMap &compiled()
{
    // One table serves all tests of the process and outlives each of them, so the fixture resets
    // it both before and after a test.
    static VarCsvToMap table;
    return table;
}

void bind(const QString &name, qint32 index, qint32 type)
{
    CompiledVarInfo info;
    info.index = index;
    info.type = type;
    // Names are stored in upper case. That is why a test can bind "counter" and then give the item
    // the variable "Counter".
    compiled().varsByName.insert(name.toUpper(), info);
}

template <class T> T *place(DisplayGraphicsScene *page, const QPointF &pos, int id)
{
    return placeItem<T>(page, pos, id);
}
} // namespace

class DisplayImageTest : public HmiTest
{
protected:
    void SetUp() override
    {
        HmiTest::SetUp();
        d = newLcdProject();
        // A fatal failure here ends SetUp and GoogleTest skips the test body, so neither the next
        // line nor a test works on a null display.
        ASSERT_NE(d, nullptr);
        page = d->pages().first();
        compiled().parseText(QString());
        // The display gets the address of the shared table, so a test may call bind() later
        // without handing the table over again.
        d->setCompiledVariables(&compiled());
        // Cleared last, so that messages from creating the project cannot reach the exact
        // comparisons in the tests.
        clearCompileWarnings();
    }
    void TearDown() override
    {
        compiled().parseText(QString());
        clearCompileWarnings();
        HmiTest::TearDown();
    }
    DisplayManager *d = nullptr;
    DisplayGraphicsScene *page = nullptr;
};

TEST_F(DisplayImageTest, NewProjectImageIsTheEmptyPageAndThreeEmptySections)
{
    ASSERT_TRUE(d->writeDisplayImage());
    const QByteArray lcd = readAll(folder + QStringLiteral("/build/lcd.bin"));
    // 20 bytes of header, 1040 of pages and three empty sections of 4 bytes each give 1072. The
    // header is a four-byte mark followed by the four section sizes.
    ASSERT_EQ(lcd.size(), 1072);
    EXPECT_EQ(lcd.left(4), QByteArray::fromHex("FFFF0004"));
    EXPECT_EQ(u32(lcd, 4), 1040u);
    EXPECT_EQ(u32(lcd, 8), 4u);
    EXPECT_EQ(u32(lcd, 12), 4u);
    EXPECT_EQ(u32(lcd, 16), 4u);
    // Page section: count 1, offset 0, id 1, one record, 9-byte head, 1024 blank bytes, one fill byte.
    EXPECT_EQ(lcd.mid(20, 6), QByteArray::fromHex("010000000101"));
    // The head of the background record: kind 0, position 0 and 0, width 0x80 (128), height 0x40
    // (64), then -1 for no variable. 128 by 64 pixels at one bit each make the 1024 bytes that
    // follow. fromHex() skips the space.
    EXPECT_EQ(lcd.mid(26, 9), QByteArray::fromHex("00000080 40ffffffff"));
    EXPECT_EQ(lcd.mid(35, 1024), QByteArray(1024, '\0'));
    // 6 + 9 + 1024 is 1039 bytes, so one fill byte at offset 1039 brings the section to a multiple
    // of four.
    EXPECT_EQ(quint8(lcd.at(20 + 1039)), 0xFF);
    EXPECT_EQ(readAll(folder + QStringLiteral("/buildx86/lcd.bin")), lcd);
    EXPECT_FALSE(compileWarningLists.displayFlag);
    control->closeProject();
}

TEST_F(DisplayImageTest, UnboundVariableFailsTheBuildOncePerSequence)
{
    place<DisplayGraphicsVariable>(page, QPointF(0, 0), 4);
    d->writeDisplayImage();
    // The second build runs without a clear in between. The list compared below still holds a
    // single message, so a repeated one is not added again.
    d->writeDisplayImage();
    EXPECT_TRUE(compileWarningLists.displayFlag);
    EXPECT_EQ(compileWarningLists.displayMessages, QStringList({"error: display \"page1.Edit_0\" unbound variable!"}));
    // The record is still written, with no variable.
    const QByteArray record = page->pageToBytes();
    // Skips the page id and record count (2 bytes), then the background's head (9) and bitmap
    // (1024), to reach the first item's own record of 29 bytes.
    const QByteArray item = record.mid(2 + 9 + 1024, 29);
    EXPECT_EQ(quint8(item.at(0)), 2);
    EXPECT_EQ(quint8(item.at(23)), 0);
    EXPECT_EQ(i32(item, 25), -1);
    control->closeProject();
}

TEST_F(DisplayImageTest, VariableRecordFields)
{
    // The type is deliberately wider than a byte: the record keeps only the low byte of 0x103,
    // checked below as 0x03 at offset 23.
    bind("counter", 7, 0x103);
    auto *v = place<DisplayGraphicsVariable>(page, QPointF(10, 20), 4);
    v->setVariable(QStringLiteral("Counter"));
    v->setDataType(QStringLiteral("TOD"));
    v->setCharCount(5);
    v->setFormat(QStringLiteral("%h:m:s"));
    QByteArray r = v->toBytes();
    ASSERT_EQ(r.size(), 29);
    // Kind 2, x 10, y 20, width 30, height 8. Five characters take 30 pixels here; with the 8x16
    // font chosen further down they take 5 * 8 = 40, and the height becomes 16.
    EXPECT_EQ(r.left(5), QByteArray::fromHex("020a141e08"));
    EXPECT_EQ(i32(r, 5), -1);
    EXPECT_EQ(quint8(r.at(9)), 8);
    EXPECT_EQ(quint8(r.at(10)), 5);
    // The format field is ten bytes, filled up with zeros. The explicit length is needed because a
    // QByteArray made from the bare literal would end at its first zero, after six characters.
    EXPECT_EQ(r.mid(11, 10), QByteArray("%h:m:s\0\0\0\0", 10));
    EXPECT_EQ(quint8(r.at(21)), 1);
    EXPECT_EQ(quint8(r.at(22)), 1);
    EXPECT_EQ(quint8(r.at(23)), 0x03);
    EXPECT_EQ(i32(r, 25), 7);
    v->setFontType(DisplayGraphicsObject::EWP2_8x16);
    r = v->toBytes();
    EXPECT_EQ(quint8(r.at(3)), 40);
    EXPECT_EQ(quint8(r.at(4)), 16);
    EXPECT_FALSE(compileWarningLists.displayFlag);
    control->closeProject();
}

TEST_F(DisplayImageTest, EnumerationReferenceAndFormatErrors)
{
    bind("x", 1, 3);
    EnumerativesRootComponent *root = d->enumRoot();
    root->addNewEnum();
    root->addNewEnum();
    root->addNewEnum();
    auto *v = place<DisplayGraphicsVariable>(page, QPointF(0, 0), 4);
    v->setVariable("x");
    v->setDataType("INT");
    v->setFormatType(DisplayGraphicsObject::ENUM_FORMAT);
    v->setFormat(QStringLiteral("enum2"));
    QByteArray r = v->toBytes();
    // An enumeration is referred to from the same ten-byte field that otherwise holds the format
    // text: two "$" characters (24 24), with the number 2 of "enum2" in the fifth byte.
    EXPECT_EQ(r.mid(11, 10), QByteArray::fromHex("24240000020000000000"));
    EXPECT_FALSE(compileWarningLists.displayFlag);

    struct Case
    {
        int formatType;
        const char *format;
        const char *type;
        // The exact message expected, or null where the format has to be accepted without one.
        const char *message;
    };
    // The first row looks up an enumeration by name and the others test format text against the
    // data type. "%012345678d" has eleven characters, one more than the record's field can hold.
    const Case cases[] = {
        {2, "nosuch", "INT", "error: display \"page1.Edit_0\" unknown enumeration!"},
        {1, "%012345678d", "INT", "error: display \"page1.Edit_0\" invalid format!"},
        {1, "[%5d]um", "INT", "error: display \"page1.Edit_0\" invalid format!"},
        {1, "%@d", "DINT", "error: display \"page1.Edit_0\" invalid format!"},
        {1, "%.*f", "REAL", "error: display \"page1.Edit_0\" invalid format!"},
        {4, "%Q", "TIME", "error: display \"page1.Edit_0\" invalid format!"},
        {1, "%+06.2f", "REAL", nullptr},
        {1, "%04X", "WORD", nullptr},
        {4, "%02h", "TIME", nullptr},
        {1, "%Y-M-D", "DATE", nullptr},
        {1, "%6.2lf", "LREAL", nullptr},
        {1, "%s", "STRING", nullptr},
    };
    for (const Case &c : cases) {
        // Each case needs an empty list, because the comparison covers the whole list and earlier
        // messages would stay in it.
        clearCompileWarnings();
        v->setDataType(c.type);
        v->setFormatType(DisplayGraphicsObject::T_FORMAT_TYPE(c.formatType));
        v->setFormat(c.format);
        v->toBytes();
        EXPECT_EQ(compileWarningLists.displayMessages, c.message ? QStringList({c.message}) : QStringList()) << c.format;
    }
    control->closeProject();
}

TEST_F(DisplayImageTest, ButtonRecordAndPageTargets)
{
    DisplayGraphicsScene *second = d->createPage(QStringLiteral("second"));
    auto *b = place<DisplayGraphicsButton>(second, QPointF(10, 10), 4);
    b->setBorderPoint(2);
    b->setPictureWidth(20);
    b->setPictureHeight(12);
    b->setAction(DisplayGraphicsObject::OpenPage);
    // The parameter of OpenPage is the page's position in the display, counted from 0, and not its
    // page id, which starts at 1. A name that no page has gives -1.
    const std::pair<const char *, qint32> targets[] = {{"page1", 0}, {"second", 1}, {"none", -1}};
    for (const auto &t : targets) {
        b->setActionPar(t.first);
        const QByteArray r = b->toBytes();
        // A 20 by 12 picture with a frame of 2 on each side is 24 by 16 pixels. That is two bands
        // of 24 bytes after a head of 14.
        ASSERT_EQ(r.size(), 14 + 2 * 24);
        // The frame lies inside: the record starts where the item is placed.
        EXPECT_EQ(r.left(5), QByteArray::fromHex("030a0a1810"));
        EXPECT_EQ(quint8(r.at(9)), 0);
        EXPECT_EQ(i32(r, 10), t.second) << t.first;
    }
    bind("lamp", 12, 1);
    b->setAction(DisplayGraphicsObject::InvertBooL);
    b->setActionPar("Lamp");
    // The same four bytes now hold the index of the compiled variable, so their meaning depends on
    // the action byte at offset 9.
    EXPECT_EQ(i32(b->toBytes(), 10), 12);
    b->setAction(DisplayGraphicsObject::None);
    const QByteArray none = b->toBytes();
    EXPECT_EQ(quint8(none.at(9)), 255);
    EXPECT_EQ(i32(none, 10), -1);
    // The face fills its rectangle: a picture over 255 pixels is refused, not cut.
    b->setPictureWidth(300);
    b->toBytes();
    // Nothing was cleared since SetUp, so the exact list also shows that the unknown page "none"
    // raised no message of its own.
    EXPECT_EQ(compileWarningLists.displayMessages, QStringList({"error: display \"second.Button_0\" too large!"}));
    control->closeProject();
}

TEST_F(DisplayImageTest, PageRecordsCountOnlyItemsWithARecord)
{
    auto *t = place<DisplayGraphicsText>(page, QPointF(2, 2), 4);
    auto *hidden = place<DisplayGraphicsText>(page, QPointF(30, 2), 5);
    hidden->setIsVisibleItemFalg(false);
    // With the flag off, the text depends on what is named here and gets its own record. For
    // "true" the record's index is -1, as checked below, although nothing of that name is bound.
    hidden->setVisibleItem(QStringLiteral("true"));
    auto *a = place<DisplayGraphicsAnimation>(page, QPointF(40, 20), 6);
    a->setVariable(QStringLiteral("missing"));
    auto *s = place<DisplayGraphicsStringList>(page, QPointF(60, 20), 7);
    s->setStrList(QStringLiteral("nolist"));
    Q_UNUSED(t);
    const QByteArray r = page->pageToBytes();
    // Background, the hidden text and the string list: the animation lacks its variable.
    EXPECT_EQ(quint8(r.at(1)), 3);
    const int textStart = 2 + 9 + 1024;
    EXPECT_EQ(quint8(r.at(textStart)), 0);
    EXPECT_EQ(i32(r, textStart + 5), -1);
    // Records follow the order of placing, so the string list placed last is the final 14 bytes.
    const QByteArray list = r.right(14);
    EXPECT_EQ(quint8(list.at(0)), 4);
    EXPECT_EQ(quint8(list.at(13)), 0xFF);
    // The always-visible text is drawn into the background.
    const QByteArray background = r.mid(2 + 9, 1024);
    EXPECT_NE(background, QByteArray(1024, '\0'));
    // Neither the unbound variable "missing" nor the unknown list "nolist" is reported for these
    // two kinds, unlike the variable item's unbound variable.
    EXPECT_FALSE(compileWarningLists.displayFlag);
    control->closeProject();
}

TEST_F(DisplayImageTest, AnimationReferencesItsImageList)
{
    bind("level", 3, 3);
    auto *a = place<DisplayGraphicsAnimation>(page, QPointF(4, 4), 4);
    a->setVariable("level");
    QByteArray r = a->toBytes();
    ASSERT_EQ(r.size(), 29);
    // An animation without an image list leaves the field all zero and raises no message, as the
    // exact list at the end of the test confirms.
    EXPECT_EQ(r.mid(11, 10), QByteArray(10, '\0'));
    d->imageListRoot()->AddNewImageLists();
    d->imageListRoot()->AddNewImageLists();
    a->setImageList(QStringLiteral("List1"));
    r = a->toBytes();
    // Built like the enumeration reference, but marked with two "#" characters (23 23); the fifth
    // byte carries the 1 of "List1".
    EXPECT_EQ(r.mid(11, 10), QByteArray::fromHex("23230000010000000000"));
    EXPECT_EQ(i32(r, 25), 3);
    a->setImageList(QStringLiteral("gone"));
    a->toBytes();
    EXPECT_EQ(compileWarningLists.displayMessages, QStringList({"error: display \"page1.Animation_0\" unknown image list!"}));
    control->closeProject();
}

TEST_F(DisplayImageTest, ResourceRecords)
{
    DisplayEnumComponent *e = d->enumRoot()->addNewEnum();
    e->appendEntry();
    e->appendEntry();
    e->setDescriptionAt(1, QStringLiteral("On"));
    const QByteArray enums = d->enumRoot()->toBytes();
    // One record: count, offset, then the record's own count, offsets and entries.
    EXPECT_EQ(u32(enums, 0), 1u);
    // The record starts at byte 8: two entries, then their offsets, counted from the first entry.
    // The first entry is empty and takes 7 bytes, so the second begins at 7.
    EXPECT_EQ(u32(enums, 8), 2u);
    EXPECT_EQ(u32(enums, 12), 0u);
    EXPECT_EQ(u32(enums, 16), 7u); // an empty description is 7 bytes
    EXPECT_EQ(enums.size() % 4, 0);

    DisplayImageListComponent *list = d->imageListRoot()->AddNewImageLists();
    list->appendEntry();
    // Text that is not a number is stored as 0, while "2.5" below is stored as it reads.
    list->setInitValueAt(0, QStringLiteral("abc"));
    list->setEndValueAt(0, QStringLiteral("2.5"));
    const QByteArray entry = imageListEntryToBytes(list->entries().first());
    ASSERT_EQ(entry.size(), 10);
    // Both start with values other than the expected ones, so a copy that did nothing would fail
    // the test.
    float start = 1, end = 0;
    std::memcpy(&start, entry.constData(), 4);
    std::memcpy(&end, entry.constData() + 4, 4);
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(end, 2.5f);
    EXPECT_EQ(entry.mid(8), QByteArray(2, '\0'));

    StringListEntry always;
    always.string = QStringLiteral("Run");
    always.variable = QStringLiteral("lamp");
    bind("lamp", 9, 1);
    // The variable counts only for an entry that is not always visible: the bound "lamp" gives -1
    // here and its index 9 once visible is false.
    EXPECT_EQ(i32(stringListEntryToBytes(always, 8, &compiled()), 0), -1);
    always.visible = false;
    EXPECT_EQ(i32(stringListEntryToBytes(always, 8, &compiled()), 0), 9);
    control->closeProject();
}

TEST_F(DisplayImageTest, SectionFillAndTooManyStringLists)
{
    QByteArray five(5, 'a');
    DisplayImage::padToFour(five);
    EXPECT_EQ(five.size(), 8);
    EXPECT_EQ(five.right(3), QByteArray(3, char(0xFF)));
    QByteArray eight(8, 'a');
    // A length that is already a multiple of four gets no fill, not four more bytes.
    DisplayImage::padToFour(eight);
    EXPECT_EQ(eight.size(), 8);
    // 256 lists are one more than a single byte can number; the build reports the whole section by
    // name.
    for (int i = 0; i < 256; ++i)
        d->addStringList(QString());
    d->buildDisplayImage();
    EXPECT_EQ(compileWarningLists.displayMessages, QStringList({"error: display \"String Lists\" too large!"}));
    control->closeProject();
}

TEST_F(DisplayImageTest, NegativePositionsWrapAndBandsFillBelowThePicture)
{
    auto *v = place<DisplayGraphicsVariable>(page, QPointF(-3, 0), 4);
    bind("x", 1, 3);
    v->setVariable("x");
    // The position is one byte and wraps: -3 becomes 256 - 3 = 253.
    EXPECT_EQ(quint8(v->toBytes().at(1)), 253);
    QImage img(3, 12, QImage::Format_ARGB32);
    img.fill(Qt::white);
    const QByteArray bits = imageToLcdBitmap(img);
    ASSERT_EQ(bits.size(), 6);
    // Twelve rows need two bands of three bytes. The second band holds rows 8 to 11 in its low
    // four bits, which are 0 for white, and the four rows below the picture are filled with ones,
    // hence 0xF0.
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(quint8(bits.at(3 + x)), 0xF0);
    control->closeProject();
}
