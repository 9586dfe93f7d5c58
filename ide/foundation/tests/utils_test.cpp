/*
 * Pins down the exact behaviour of free helper functions: DOM element access, identifier and CSV
 * text, folder and file questions, the LCD bitmap and its fonts, a completer edit, a wait that
 * runs events, and the cutting of long messages. The tests build their own input and share nothing
 * but parse. Larger sets of cases sit in tables that a loop walks through. The CSV tests belong
 * together: one checks the writing side, one the reading side, and the last feeds the first into
 * the second.
 */
#include "foundation/Utils.h"
#include "foundation/MessageText.h"

#include <QCompleter>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Malformed XML is reported, yet the test goes on with whatever document is left, since the ASSERT
// macros work only in functions that return void.
QDomDocument parse(const char *xml)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(QByteArray(xml)));
    return doc;
}

} // namespace

TEST(DomHelpers, FindSkipsLeadingTextButFirstChildDoesNot)
{
    QDomDocument doc = parse("<r>text<a x=\"1\"/><b/><a x=\"2\"/></r>");
    const QDomElement root = doc.documentElement();
    // The first node of the root is text, and xmlFirstChildElement does not step over it, so the
    // result is null although elements follow.
    EXPECT_TRUE(xmlFirstChildElement(root).isNull());
    EXPECT_EQ(xmlFindChildElement(root, "a").attribute("x"), "1");
    // Tag names are compared with their case, as XML has it.
    EXPECT_TRUE(xmlFindChildElement(root, "A").isNull());
    // The first element of that tag has x = 1, so the search must go on past a tag match whose
    // attribute value differs.
    EXPECT_EQ(xmlFindChildElementByAttribute(root, "a", "x", "2").attribute("x"), "2");
    EXPECT_TRUE(xmlFindChildElementByAttribute(root, "a", "x", "3").isNull());
    EXPECT_EQ(xmlChildElements(root, "a").size(), 2);
    EXPECT_TRUE(xmlChildElements(root, "c").isEmpty());
}

TEST(DomHelpers, DirectChildrenOnly)
{
    QDomDocument doc = parse("<r><x><a/></x></r>");
    // The wanted element exists, but as a grandchild of the root; the search does not go down a
    // level.
    EXPECT_TRUE(xmlFindChildElement(doc.documentElement(), "a").isNull());
}

TEST(DomHelpers, RemoveChildrenKeepsText)
{
    QDomDocument doc = parse("<r k=\"v\" j=\"w\">text<a/><b/></r>");
    QDomElement root = doc.documentElement();
    xmlRemoveChildren(root);
    ASSERT_EQ(root.childNodes().count(), 1);
    EXPECT_TRUE(root.firstChild().isText());
    EXPECT_EQ(root.attributes().count(), 2);
    // Clearing takes off the attributes but leaves the text node, so one child remains here too.
    xmlClearElement(root);
    EXPECT_EQ(root.attributes().count(), 0);
    EXPECT_EQ(root.childNodes().count(), 1);
}

TEST(DomHelpers, RemoveChildrenByTag)
{
    QDomDocument doc = parse("<r><a/><b/><a/></r>");
    QDomElement root = doc.documentElement();
    // The two matches are apart, with another element between them, so the removal must not lose
    // its place after taking out the first.
    xmlRemoveChildrenByTag(root, "a");
    ASSERT_EQ(root.childNodes().count(), 1);
    EXPECT_EQ(root.firstChildElement().tagName(), "b");
}

TEST(DomHelpers, CreateSetAndAppend)
{
    QDomDocument doc = parse("<r/>");
    // The new element is already appended to the parent when it comes back. The handle shares the
    // node in the tree, so the attributes set below show up in the document as well.
    QDomElement e = xmlCreateElement(doc.documentElement(), "item");
    xmlSetAttribute(e, "name", "a");
    xmlSetAttribute(e, "name", "b");
    xmlSetIntAttribute(e, "n", -42);
    xmlSetBoolAttribute(e, "on", true);
    xmlAppendText(e, "hello");
    EXPECT_EQ(doc.documentElement().lastChild().toElement().tagName(), "item");
    EXPECT_EQ(e.attribute("name"), "b");
    EXPECT_EQ(e.attribute("n"), "-42");
    EXPECT_EQ(e.attribute("on"), "true");
    EXPECT_EQ(e.text(), "hello");
    // Setting a name twice leaves one attribute, so the text parses again.
    EXPECT_EQ(e.attributes().count(), 3);
    EXPECT_TRUE(QDomDocument().setContent(doc.toString()));
}

TEST(DomHelpers, DoubleAttributeUsesShortestG)
{
    // Six significant digits are kept: 1234567 becomes 1.23457e+06, which reads back as 1234570. A
    // value that needs more digits does not survive a round trip through the attribute.
    const std::pair<double, const char *> cases[]
        = {{3, "3"}, {0.1, "0.1"}, {0.0000001, "1e-07"}, {0.5, "0.5"}, {1234567, "1.23457e+06"}, {-2.5, "-2.5"}};
    QDomDocument doc = parse("<r/>");
    QDomElement root = doc.documentElement();
    for (const auto &c : cases) {
        xmlSetDoubleAttribute(root, "d", c.first);
        EXPECT_EQ(root.attribute("d"), QString(c.second)) << c.first;
    }
}

TEST(DomHelpers, BoolAttributeTriState)
{
    // The answers are 0 for true in any case, 1 for any other value and 2 for an attribute that is
    // not there. An empty value is present and so gives 1, and so does the digit 1. Callers can't
    // use the result as a plain bool, as true is 0.
    const std::pair<const char *, int> cases[]
        = {{"true", 0}, {"TRUE", 0}, {"True", 0}, {"false", 1}, {"yes", 1}, {"1", 1}, {"", 1}};
    QDomDocument doc = parse("<r/>");
    QDomElement root = doc.documentElement();
    EXPECT_EQ(xmlGetBoolAttribute(root, "flag"), 2);
    for (const auto &c : cases) {
        root.setAttribute("flag", c.first);
        EXPECT_EQ(xmlGetBoolAttribute(root, "flag"), c.second) << c.first;
    }
}

TEST(TextHelpers, Identifiers)
{
    for (const char *ok : {"_", "a1", "A_b_9", "x"})
        EXPECT_TRUE(isValidIdentifier(ok)) << ok;
    // The name with a line feed at its end matters because a regular expression closed by a plain
    // $ would let it through.
    for (const char *bad : {"", "1a", "a b", "a-b", "a\n"})
        EXPECT_FALSE(isValidIdentifier(bad)) << bad;
    EXPECT_FALSE(isValidIdentifier(QString::fromUtf8("ä")));
    // The index is optional, so a bare name passes too. If there is one, it is a single bracket
    // pair right behind the name holding digits only.
    for (const char *ok : {"a[0]", "a[12]", "value"})
        EXPECT_TRUE(isValidIdentifierWithIndex(ok)) << ok;
    for (const char *bad : {"a[]", "a[1][2]", "a [1]", "a[-1]", "1a[0]"})
        EXPECT_FALSE(isValidIdentifierWithIndex(bad)) << bad;
}

TEST(TextHelpers, StripAndQuote)
{
    QString t = " \t\n";
    // The string is changed in place, and the return value tells whether nothing was left of it.
    EXPECT_TRUE(stripAllWhitespace(t));
    EXPECT_TRUE(t.isEmpty());
    t = "a b";
    EXPECT_FALSE(stripAllWhitespace(t));
    EXPECT_EQ(t, "ab");
    t = QString::fromUtf8("a\u00a0b\u2003");
    EXPECT_FALSE(stripAllWhitespace(t));
    EXPECT_EQ(t, "ab");
    const QString spaced = " \t ";
    EXPECT_TRUE(isBlank(spaced));
    EXPECT_EQ(spaced, " \t "); // left as it was
    EXPECT_TRUE(isBlank(QString()));
    EXPECT_FALSE(isBlank(" x "));

    // Only digits at the very end go, so a1b stays whole. A text of digits alone ends up empty,
    // which a caller building a name from it must expect.
    const std::pair<const char *, const char *> digits[] = {{"Var12", "Var"}, {"123", ""}, {"a1b", "a1b"}, {"", ""}};
    for (const auto &c : digits) {
        QString s = c.first;
        stripTrailingDigits(s);
        EXPECT_EQ(s, QString(c.second));
    }
    EXPECT_TRUE(isQuoted("\"a\""));
    // One quote character is both the first and the last one, so it counts as quoted.
    EXPECT_TRUE(isQuoted("\""));
    EXPECT_FALSE(isQuoted("\"a"));
    EXPECT_EQ(unquote("\"ab\""), "ab");
    // Unquoting is not a no-op on text without quotes: the single letter is lost.
    EXPECT_EQ(unquote("a"), "");
}

TEST(Csv, QuoteField)
{
    // Whether a field needs quotes depends on the separator passed in; the other separator is
    // ordinary text.
    EXPECT_EQ(quoteCsvField("a;b", ","), "a;b");
    EXPECT_EQ(quoteCsvField("a;b", ";"), "\"a;b\"");
    EXPECT_EQ(quoteCsvField("a,b", ","), "\"a,b\"");
    EXPECT_EQ(quoteCsvField("x\ny", ";"), "\"x\ny\"");
    // An inner quote is doubled and the whole field is wrapped, so three characters become six.
    EXPECT_EQ(quoteCsvField("a\"b", ","), "\"a\"\"b\"");
    EXPECT_EQ(quoteCsvField("a\rb", ","), "a\rb");
}

TEST(Csv, SplitLines)
{
    // The separator is the comma or semicolon that comes first, and the other one then stays in
    // the fields. Without a separator the list is empty, not a list of one. A quote opens a quoted
    // field only at the field's start, blanks are kept, and a field whose quote is never closed is
    // dropped, so x is all that remains of the line with the open one.
    const std::pair<const char *, QStringList> cases[] = {
        {"a;b,c", {"a", "b,c"}},
        {"a,b;c", {"a", "b;c"}},
        {";x;y", {"", "x", "y"}},
        {"abc", {}},
        {"a,,", {"a", "", ""}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"a,b,c", {}},
        {"x,\"open", {"x"}},
        {"a\",b", {"a\"", "b"}},
        {" a , b ", {" a ", " b "}},
        {"\"a\",b", {"a", "b"}},
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitCsvFields(c.first), c.second) << c.first;
}

TEST(Csv, SplitReadsWhatQuoteWrites)
{
    // Quotes stand at the start, in the middle, at the end and alone. The lone quote is written as
    // four: the opening one, the doubled pair and the closing one.
    const QStringList fields = {"plain", "a,b", "a;b", "q\"uote", "\"", "", "end\"", "\"start", "x\"\",y"};
    for (const QString sep : {",", ";"}) {
        QStringList quoted;
        for (const QString &f : fields)
            quoted.append(quoteCsvField(f, sep));
        // The first field decides the separator, as in the exported header lines.
        const QString line = "name" + sep + quoted.join(sep);
        EXPECT_EQ(splitCsvFields(line), QStringList("name") + fields) << line.toStdString();
    }
}

TEST(AppFolders, TitleKeepsTrailingBlank)
{
    EXPECT_EQ(productTitle(), "NorvaltPLC Studio ");
    // The blank at the end counts: the visible title has 17 characters. Folder paths carry the
    // blank as well, so trimming the title would lead to another folder.
    EXPECT_EQ(productTitle().size(), 18);
    EXPECT_TRUE(appDataDir().endsWith("/NorvaltPLC Studio "));
    EXPECT_TRUE(documentsProjectDir().endsWith("/NorvaltPLC Studio "));
    EXPECT_EQ(modbusDevicesDir(), appDataDir() + "/devices/modbusDevices");
}

TEST(FileTests, DirsAndZip)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    EXPECT_TRUE(isDirEmpty(root));
    // A folder that does not exist counts as empty, so this answer does not prove that it is
    // there.
    EXPECT_TRUE(isDirEmpty(root + "/missing"));
    EXPECT_TRUE(isDirMissingOrEmpty(root + "/missing"));
    EXPECT_FALSE(fileExists(root + "/missing"));
    QDir(root).mkdir("sub");
    EXPECT_FALSE(isDirEmpty(root));
    // The name exists in the folder, but it is a directory and not a file.
    EXPECT_FALSE(dirContainsFile(root, "sub"));
    QFile f(root + "/file.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    // Closing writes out the buffered bytes before the file is looked at by path.
    f.close();
    EXPECT_TRUE(fileExists(f.fileName()));
    EXPECT_TRUE(dirContainsFile(root, "file.txt"));
    // The name must match in case, even where the file system itself would not care.
    EXPECT_FALSE(dirContainsFile(root, "FILE.txt"));
    EXPECT_FALSE(dirContainsFile(root + "/missing", "file.txt"));
    // Wrong content and a missing file give the same answer, so the caller can't tell them apart.
    EXPECT_TRUE(isInvalidZip(f.fileName()));
    EXPECT_TRUE(isInvalidZip(root + "/missing.zip"));
}

TEST(LcdBitmap, BandsAndThreshold)
{
    QImage img(3, 10, QImage::Format_ARGB32);
    img.fill(qRgba(255, 255, 255, 255));
    // Each byte holds eight rows of one column. Ten rows need two bands, and 3 columns times 2
    // bands make 6 bytes.
    EXPECT_EQ(imageToLcdBitmap(img).size(), 6);

    // The colour under the zero alpha is black, yet no bit is set: transparent pixels read as
    // light.
    QImage transparent(4, 8, QImage::Format_ARGB32);
    transparent.fill(qRgba(0, 0, 0, 0));
    EXPECT_EQ(imageToLcdBitmap(transparent), QByteArray(4, '\0'));

    QImage px(2, 9, QImage::Format_ARGB32);
    px.fill(qRgba(255, 255, 255, 255));
    px.setPixel(0, 2, qRgba(127, 127, 126, 255)); // dark: sum 380
    px.setPixel(1, 2, qRgba(127, 127, 127, 255)); // light: sum 381
    px.setPixel(1, 8, qRgba(0, 0, 0, 255)); // second band, bit 0
    const QByteArray bytes = imageToLcdBitmap(px);
    ASSERT_EQ(bytes.size(), 4);
    // Row 2 is bit 2 of its band, which gives 0x04 for column 0. The neighbour in column 1 is
    // brighter by one and stays clear.
    EXPECT_EQ(quint8(bytes[0]), 0x04);
    EXPECT_EQ(quint8(bytes[1]), 0x00);
    // Rows 9 to 15 lie below the picture and read as dark.
    EXPECT_EQ(quint8(bytes[2]), 0xFE);
    EXPECT_EQ(quint8(bytes[3]), 0xFF);
    EXPECT_TRUE(imageToLcdBitmap(QImage()).isEmpty());
}

TEST(Fonts, LcdFontTypes)
{
    // Type 5 gets the same font file as type 1.
    EXPECT_EQ(lcdFontResource(5), lcdFontResource(1));
    EXPECT_EQ(lcdFontResource(0), ":/fonts/ResFont/EPW_6_8.ttf");
    EXPECT_EQ(lcdFontResource(2), ":/fonts/ResFont/EPW_8_16.ttf");
    EXPECT_EQ(lcdFontResource(1), ":/fonts/ResFont/msgothic.ttc");
    EXPECT_EQ(appFont().weight(), QFont::Normal);
}

TEST(Widgets, CompleterLineEdit)
{
    QWidget parent;
    // The parent owns the edit and deletes it when it goes out of scope, so the test must not.
    QLineEdit *edit = createCompleterLineEdit({"Alpha", "beta"}, &parent);
    ASSERT_NE(edit->completer(), nullptr);
    EXPECT_EQ(edit->parent(), &parent);
    EXPECT_EQ(edit->completer()->caseSensitivity(), Qt::CaseInsensitive);
}

TEST(Wait, WaitsAtLeastAndRunsEvents)
{
    bool fired = false;
    // A zero timer fires only once events are processed, so the flag shows that the wait runs them
    // instead of just sleeping.
    QTimer::singleShot(0, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    waitMs(30);
    EXPECT_GE(t.elapsed(), 30);
    EXPECT_TRUE(fired);
    // Zero and negative times have no result to compare; the calls just have to return.
    waitMs(0);
    waitMs(-5);
}

TEST(Fonts, LcdFontsLoadAndDraw)
{
    const std::pair<int, const char *> cases[]
        = {{0, "NOXA LCD 6x8"}, {1, "NOXA LCD Gothic 12"}, {2, "NOXA LCD 8x16"}, {5, "NOXA LCD Gothic 12"}};
    for (const auto &c : cases) {
        const QString family = loadLcdFontFamily(c.first);
        EXPECT_EQ(family, QString(c.second)) << c.first;
        QFont font(family);
        font.setPixelSize(c.first == 0 ? 8 : 16);
        // Without smoothing, the glyph edges have no grey pixels for the dark threshold to decide
        // on.
        font.setStyleStrategy(QFont::NoAntialias);
        QImage img(96, 20, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(0, 15), "AB 12");
        p.end();
        // With this variable set, each sample is saved six times enlarged for a look by eye.
        if (qEnvironmentVariableIsSet("NOXA_SAVE_FONT_SAMPLES"))
            img.scaled(img.size() * 6).save(QString("/tmp/lcd_font_%1.png").arg(c.first));
        const QByteArray bits = imageToLcdBitmap(img);
        int dark = 0;
        // Where char is signed, a byte of 0x80 would widen to an int with 25 set bits; the cast
        // keeps it at 1.
        for (char b : bits)
            dark += __builtin_popcount(quint8(b));
        EXPECT_GT(dark, 20) << c.first;
    }
}

// Messages quote names and values cut, so a huge one cannot fill the box.
TEST(MessageText, QuotedPartsAndTheWholeAreCut)
{
    const QString huge(1 << 20, QLatin1Char('x'));
    struct Case
    {
        const char *what;
        QString text;
        QString expected;
    };
    // 253 characters and three dots make 256, so the dots count towards the limit of a quoted
    // part.
    const QString cut = QString(253, QLatin1Char('x')) + QStringLiteral("...");
    // Each quoted part is cut on its own, and the words around it stay. An unclosed quote is not
    // taken as a quoted part. The whole message has a limit too: 2045 characters and three dots
    // make 2048.
    const QList<Case> cases{
        {"short quotes stay", QStringLiteral("The name \"a b\" is taken."), QStringLiteral("The name \"a b\" is taken.")},
        {"256 characters stay", QStringLiteral("\"") + QString(256, 'x') + QStringLiteral("\""),
         QStringLiteral("\"") + QString(256, 'x') + QStringLiteral("\"")},
        {"a huge quote is cut", QStringLiteral("POU \"") + huge + QStringLiteral("\" exists, \"b\" too."),
         QStringLiteral("POU \"") + cut + QStringLiteral("\" exists, \"b\" too.")},
        {"two huge quotes", QStringLiteral("\"") + huge + QStringLiteral("\" and \"") + huge + QStringLiteral("\""),
         QStringLiteral("\"") + cut + QStringLiteral("\" and \"") + cut + QStringLiteral("\"")},
        {"an open quote is left", QStringLiteral("a \"b"), QStringLiteral("a \"b")},
        {"a huge text without quotes", huge, QString(2045, 'x') + QStringLiteral("...")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shortenedMessage(c.text), c.expected) << c.what;
    EXPECT_EQ(quotedForMessage(QStringLiteral("abc")), QStringLiteral("abc"));
    // The limit here is 64 with the dots, tighter than the 256 for quotes found in a finished
    // message.
    EXPECT_EQ(quotedForMessage(huge), QString(61, QLatin1Char('x')) + QStringLiteral("..."));
    EXPECT_EQ(asClause(QStringLiteral("Premature end of document.")), QStringLiteral("Premature end of document"));
    // A single full stop is dropped so that the text can stand inside a sentence, but three dots
    // mark a cut and stay.
    EXPECT_EQ(asClause(QStringLiteral("cut...")), QStringLiteral("cut..."));
    EXPECT_EQ(asClause(QString()), QString());
}
