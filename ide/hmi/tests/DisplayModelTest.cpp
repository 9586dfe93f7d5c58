// The display model and "display.xml": pages, ids, names, the tree roots and
// the file's frame, read back after a save.
#include "HmiFixture.h"

#include "hmi/DisplayTreeWidget.h"
#include "hmi/PageRootComponent.h"
#include "core/TreeItemWithComponent.h"

#include <memory>

TEST_F(HmiTest, NewLcdProjectShowsItsFourRoots)
{
    DisplayManager *d = newLcdProject();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pageNames(), QStringList({"page1"}));
    EXPECT_EQ(d->pages().first()->pageId(), 1);
    DisplayTreeWidget *tree = ShellEnv::window->displayWindow()->displayTree();
    // Fatal on purpose: topLevelItem() returns null past the end, and the loop below dereferences
    // four items.
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    QStringList roots;
    for (int i = 0; i < 4; ++i)
        roots << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(roots, QStringList({"Pages", "Enumeratives", "Image Lists", "String Lists"}));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("page1"));
    control->closeProject();
}

namespace {
// Each oddity here has a check in the test below: a foreign root, an item of an unknown kind
// between two known ones, a width that is not a number, "yes" as a flag, a page with no content
// and two enumeration sections.
const char *const threePages = R"(<Other>
 <DisplayPage name="A" isPopPage="true"><X>3</X><Y>4</Y><xDim>50</xDim><yDim>20</yDim>
  <displayItem type="DisplayGraphicsText"><x>5</x><y>6</y><text>hi</text></displayItem>
  <displayItem type="NoSuchKind"><x>1</x></displayItem>
  <displayItem type="DisplayGraphicsButton"><x>7</x><y>8</y><action>255</action><pictureWidth>x</pictureWidth></displayItem>
 </DisplayPage>
 <DisplayPage name="B"/>
 <DisplayPage name="C" isPopPage="yes"/>
 <DisplayEnum><EnumItem name="first"/></DisplayEnum>
 <DisplayEnum><EnumItem name="second"><valueItem value="3" description="Three"/></EnumItem></DisplayEnum>
</Other>
)";

// Returns the tags of the direct child elements in document order, with repeats kept. Text and
// comments between them are skipped, so only the order of elements is compared.
QStringList childTags(const QDomElement &e)
{
    QStringList tags;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        tags << c.tagName();
    return tags;
}

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper, and the
// calling test goes on. The file is closed when f goes out of scope, so the bytes are on disk
// before the caller loads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST_F(HmiTest, LoadGivesIdsInOrderAndSaveWritesTheFrame)
{
    writeFile(dir.path() + "/display.xml", threePages);
    // Loads the file without a project around it. The caller owns the display that load() returns,
    // hence the unique_ptr.
    std::unique_ptr<DisplayManager> d(DisplayManager::load(dir.path() + "/display.xml", QString(), *ShellEnv::prompts, nullptr, nullptr, nullptr));
    // Another root: read for its pages, and the file kept.
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().contains("its root is \"Other\", not \"Display\"")) << ShellEnv::warnings.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/display.xml.unread"));
    ASSERT_EQ(d->pageNames(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(d->pages().at(0)->pageId(), 1);
    EXPECT_EQ(d->pages().at(2)->pageId(), 3);
    DisplayGraphicsScene *a = d->pages().first();
    EXPECT_TRUE(a->isPopPage());
    // Only "true" makes a pop-up page; "yes" on page C counts as false.
    EXPECT_FALSE(d->pages().at(2)->isPopPage());
    EXPECT_EQ(QRect(a->pageX(), a->pageY(), a->xDim(), a->yDim()), QRect(3, 4, 50, 20));
    // Ids and z values count every child node; names are made afresh.
    ASSERT_EQ(a->itemList().size(), 2);
    // X, Y, xDim and yDim take the numbers 0 to 3, so the text gets 4. The unknown item uses up 5
    // although it is not in the list, and the button gets 6.
    EXPECT_EQ(a->itemList().at(0)->itemId(), 4);
    EXPECT_EQ(a->itemList().at(0)->zValue(), 4);
    EXPECT_EQ(a->itemList().at(1)->itemId(), 6);
    EXPECT_EQ(a->itemList().at(0)->itemName(), QStringLiteral("String_0"));
    EXPECT_EQ(a->itemList().at(1)->itemName(), QStringLiteral("Button_0"));
    EXPECT_EQ(a->itemList().at(1)->property("action").toInt(), 255);
    // The file's "x" is not a number, so the width stays at the button's default of 32 and the
    // item is still loaded.
    EXPECT_EQ(a->itemList().at(1)->property("pictureWidth").toUInt(), 32u);
    // Only the second enumeration section is read.
    ASSERT_EQ(d->enumerations().size(), 1);
    EXPECT_EQ(d->enumerations().first(), qMakePair(QStringLiteral("second"), QStringLiteral("Three")));

    ASSERT_TRUE(d->save(dir.path() + "/saved.xml"));
    const QDomElement root = readXml(dir.path() + "/saved.xml").documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Display"));
    // The image list and string list sections are written even though the loaded file had neither,
    // and the two enumeration sections have become one.
    EXPECT_EQ(childTags(root), QStringList({"DisplayPage", "DisplayPage", "DisplayPage", "DisplayEnum",
                                            "DisplayImageList", "DisplayStringLists"}));
    const QDomElement text = root.firstChildElement().firstChildElement(QStringLiteral("displayItem"));
    // The loaded item gave only x, y and text. A save writes every property in a fixed order, with
    // defaults for those the file lacked.
    EXPECT_EQ(childTags(text), QStringList({"x", "y", "borderPoint", "visibleItem", "isVisibleItemFalg", "font", "text"}));
    EXPECT_EQ(text.firstChildElement("visibleItem").text(), QStringLiteral("True"));
    // The item of an unknown kind stays where it stood.
    EXPECT_EQ(text.nextSiblingElement().attribute("type"), QStringLiteral("NoSuchKind"));
    EXPECT_EQ(text.nextSiblingElement().nextSiblingElement().firstChildElement("action").text(), QStringLiteral("255"));
    // Reading the saved file and saving again gives the same bytes; the unknown item is told again.
    std::unique_ptr<DisplayManager> again(DisplayManager::load(dir.path() + "/saved.xml", QString(), *ShellEnv::prompts, nullptr, nullptr, nullptr));
    EXPECT_EQ(again->toXmlBytes(), readAll(dir.path() + "/saved.xml"));
    // The warnings were not cleared, so the first load's entry is still at 0 and the reload adds
    // exactly one. That one concerns the unknown item alone, because the saved root is now
    // "Display".
    ASSERT_EQ(ShellEnv::warnings.size(), 2);
    EXPECT_TRUE(ShellEnv::warnings.value(1).contains("does not show (the display item of the type \"NoSuchKind\" on the page \"A\")"))
        << ShellEnv::warnings.value(1).toStdString();
}

TEST_F(HmiTest, ElementOrderOfEveryKind)
{
    DisplayManager *d = newLcdProject();
    ASSERT_NE(d, nullptr);
    // The number is the kind passed to createItemAt(), and the list holds the child elements in
    // the order they must be written. Adding or moving a property of a kind changes the file
    // format and has to be followed here.
    const std::pair<int, QStringList> kinds[] = {
        {2, {"x", "y", "borderPoint", "visibleItem", "isVisibleItemFalg", "fontType", "charCount", "variable", "dataType",
             "formatType", "format", "alignment", "enumValue", "wrAccess"}},
        {3, {"x", "y", "borderPoint", "picture", "pictureWidth", "pictureHeight"}},
        {4, {"x", "y", "borderPoint", "pictureWidth", "pictureHeight", "variable", "imageList", "imageListAt0"}},
        {5, {"x", "y", "borderPoint", "visibleItem", "isVisibleItemFalg", "pictureWidth", "pictureHeight", "imageOrText",
             "imageBase64", "isImageFlag", "fontType", "action", "actionPar", "alignment"}},
        {6, {"x", "y", "borderPoint", "fontType", "strList", "pictureWidth", "pictureHeight"}},
    };
    for (const auto &k : kinds) {
        // The item is never put on a page, so nothing else owns it and the unique_ptr deletes it
        // at the end of each turn.
        std::unique_ptr<DisplayGraphicsObject> item(createItemAt(k.first, QPointF(1, 2)));
        QDomDocument doc;
        QDomElement root = doc.createElement("r");
        doc.appendChild(root);
        // Writes the item as a child of the given element, which is why the check looks at the
        // first child of root.
        item->toXml(root);
        EXPECT_EQ(childTags(root.firstChildElement()), k.second) << k.first;
    }
    control->closeProject();
}

TEST_F(HmiTest, PageIdsNamesAndOrder)
{
    DisplayManager *d = newLcdProject();
    ASSERT_NE(d, nullptr);
    d->createPage("p2");
    d->createPage("p3");
    // Set by checkPageName() when it refuses a name: 1 for an empty name, 2 for one already in
    // use.
    int reason = 0;
    EXPECT_FALSE(d->checkPageName(QString(), reason));
    EXPECT_EQ(reason, 1);
    EXPECT_FALSE(d->checkPageName("page1", reason));
    EXPECT_EQ(reason, 2);
    // Page names are compared with case, so "Page1" is free beside "page1". Compiled variables, by
    // contrast, are looked up without regard to case.
    EXPECT_TRUE(d->checkPageName("Page1", reason));
    EXPECT_EQ(d->pageIndex("nosuch"), -1);
    d->createPage("page1_1");
    // "page1" and "page1_1" are both taken, so the suffix counts on to 2.
    EXPECT_EQ(d->uniquePageName("page1"), QStringLiteral("page1_2"));
    EXPECT_EQ(d->uniquePageName(QString()), QStringLiteral("page"));
    // A deleted page leaves its id to the next new page.
    DisplayGraphicsScene *p2 = d->pages().at(1);
    EXPECT_EQ(p2->pageId(), 2);
    // Once the page is out of the display's list nothing there deletes it, so the test takes
    // ownership.
    std::unique_ptr<DisplayGraphicsScene> gone(p2);
    // The list is taken out of its const reference to remove the page directly. The page object
    // itself still exists when the next one is created, so what frees its id is leaving the list.
    const_cast<QList<DisplayGraphicsScene *> &>(d->pages()).removeAll(p2);
    // The ids 1, 3 and 4 are still in use, so the new page fills the gap at 2 and does not get 5.
    EXPECT_EQ(d->createPage("new")->pageId(), 2);
    control->closeProject();
}

namespace {
// The one warning of a display file read in part.
QString keptWarning(const QString &reason)
{
    // Builds the complete entry as the scripted prompts record it, with the kind before the bar.
    // Tests compare it in full, so a change of wording has to be made here too.
    return QStringLiteral("warning|The file \"display.xml\" could not be read whole (%1); it is kept as \"display.xml.unread\", "
                          "and a save writes only what was read.")
        .arg(reason);
}
} // namespace

TEST_F(HmiTest, UnreadableDisplayFileSurvivesOpenAndSave)
{
    // Creating and closing a real project gives a valid folder and project file, so that only the
    // display file is broken when the project is opened again.
    ASSERT_NE(newLcdProject("Broken"), nullptr);
    control->closeProject();
    const QByteArray garbage("<Display><DisplayPage name=\"x\"></Disp");
    writeFile(folder + "/display.xml", garbage);
    // The list also collects what creating the project may have raised; the counts below are for
    // the opening alone.
    ShellEnv::warnings.clear();
    control->openProjectFile(projectPath);
    ASSERT_NE(display(), nullptr);
    // The display opens with no pages at all: neither the "x" that stood before the break nor the
    // "page1" of a new project.
    EXPECT_EQ(display()->pageNames(), QStringList());
    // Kept when read, before anything is written over it.
    EXPECT_EQ(readAll(folder + "/display.xml.unread"), garbage);
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().contains("display.xml.unread"));
    ASSERT_TRUE(control->getAppManager()->saveProject());
    EXPECT_TRUE(readXml(folder + "/display.xml").documentElement().tagName() == QLatin1String("Display"));
    // The save replaces the broken file without warning again, since the copy was made on opening.
    EXPECT_EQ(ShellEnv::warnings.size(), 1);
    // Saves write the new file and keep nothing more.
    ASSERT_TRUE(control->getAppManager()->saveProject());
    // A further copy would get the number 1 at its end. Its absence shows that the saves made none
    // and left the first copy alone.
    EXPECT_FALSE(QFileInfo::exists(folder + "/display.xml.unread.1"));
    control->closeProject();
}

// A display file holding what this version does not read, at any depth (another root,
// an element or attribute it does not know, a value that does not read), opens with
// what it reads; it is kept whole beside when it is read, and the user is told what
// was not read, once.
TEST_F(HmiTest, ADisplayFileWithWhatIsNotReadIsKeptWhenOpened)
{
    // Page, text and tail form a file that reads whole. Most cases add one flaw to these pieces,
    // so the reason reported can only come from that flaw.
    const QByteArray page = "<DisplayPage name=\"kept\" isPopPage=\"false\"><X>0</X><Y>0</Y><xDim>128</xDim><yDim>64</yDim>";
    const QByteArray text = "<displayItem type=\"DisplayGraphicsText\"><x>2</x><y>3</y><text>Speed</text></displayItem>";
    const QByteArray tail = "</DisplayPage>";
    const struct
    {
        const char *name;
        QByteArray file;
        QStringList pages;
        // The text expected between the brackets of the warning. It names the offending element,
        // attribute or value and, for the first two, also where it stood.
        const char *reason;
    } cases[] = {
        {"foreign root", "<Screens>" + page + tail + "</Screens>", {"kept"}, "its root is \"Screens\", not \"Display\""},
        {"unknown element", "<Display>" + page + tail + "<DisplayAlarms count=\"3\"/></Display>", {"kept"},
         "it holds the element \"DisplayAlarms\" in \"Display\", which is not read"},
        {"element in a page", "<Display>" + page + text + "<grid>4</grid>" + tail + "</Display>", {"kept"},
         "it holds the element \"grid\" in \"DisplayPage\", which is not read"},
        {"attribute of a page", "<Display><DisplayPage name=\"kept\" colour=\"blue\"/></Display>", {"kept"},
         "it holds the attribute \"colour\" on \"DisplayPage\", which is not read"},
        {"page size out of range",
         "<Display><DisplayPage name=\"kept\" isPopPage=\"false\"><xDim>99999999999</xDim></DisplayPage></Display>",
         {"kept"}, "the value \"99999999999\" of \"xDim\" is not read"},
        {"element in an item",
         "<Display>" + page
             + "<displayItem type=\"DisplayGraphicsText\"><x>2</x><y>3</y><blink>1</blink><text>Speed</text>"
               "</displayItem>"
             + tail + "</Display>",
         {"kept"}, "it holds the element \"blink\" in \"displayItem\", which is not read"},
        {"item value that does not read",
         "<Display>" + page + "<displayItem type=\"DisplayGraphicsText\"><x>left</x></displayItem>" + tail + "</Display>",
         {"kept"}, "the value \"left\" of \"x\" is not read"},
        {"element in the enumerations",
         "<Display>" + page + tail + "<DisplayEnum name=\"Enumeratives\"><Range min=\"0\"/></DisplayEnum></Display>",
         {"kept"}, "it holds the element \"Range\" in \"DisplayEnum\", which is not read"},
        {"element in an enumeration",
         "<Display>" + page + tail
             + "<DisplayEnum name=\"Enumeratives\"><EnumItem name=\"state\"><valueItem value=\"0\" description=\"Off\"/>"
               "<colour/></EnumItem></DisplayEnum></Display>",
         {"kept"}, "it holds the element \"colour\" in \"EnumItem\", which is not read"},
        {"enumeration value that does not read",
         "<Display>" + page + tail
             + "<DisplayEnum name=\"Enumeratives\"><EnumItem name=\"state\"><valueItem value=\"off\" description=\"Off\"/>"
               "</EnumItem></DisplayEnum></Display>",
         {"kept"}, "the value \"off\" of \"value\" is not read"},
        {"element in an image",
         "<Display>" + page + tail
             + "<DisplayImageList name=\"ImageLists\"><ImageList name=\"List0\"><aIamge initValue=\"0\" endVaule=\"0\" "
               "imageName=\"\"><aIamgeBase64/><frame/></aIamge></ImageList></DisplayImageList></Display>",
         {"kept"}, "it holds the element \"frame\" in \"aIamge\", which is not read"},
        {"element in a string list",
         "<Display>" + page + tail
             + "<DisplayStringLists name=\"StringLists\"><StringList name=\"s\"><fontType>8</fontType><colour/>"
               "</StringList></DisplayStringLists></Display>",
         {"kept"}, "it holds the element \"colour\" in \"StringList\", which is not read"},
    };
    // Each turn runs the whole cycle: create a project, swap in the flawed file, open, save, and
    // open once more. The order matters, because the copy has to exist before the save replaces
    // the original.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(newLcdProject(QStringLiteral("Partly")), nullptr);
        control->closeProject();
        writeFile(folder + "/display.xml", c.file);
        ShellEnv::warnings.clear();
        control->openProjectFile(projectPath);
        ASSERT_NE(display(), nullptr);
        EXPECT_EQ(display()->pageNames(), c.pages);
        // Told and kept when opened, before anything is written over it.
        EXPECT_EQ(ShellEnv::warnings, QStringList{keptWarning(QLatin1String(c.reason))});
        EXPECT_EQ(readAll(folder + "/display.xml.unread"), c.file);
        // Opening only copies; the original stays byte for byte until the user saves.
        EXPECT_EQ(readAll(folder + "/display.xml"), c.file);
        ASSERT_TRUE(control->getAppManager()->saveProject()) << control->getAppManager()->lastError().toStdString();
        EXPECT_EQ(ShellEnv::warnings.size(), 1);
        const QDomElement root = readXml(folder + "/display.xml").documentElement();
        // Holds for the foreign root too: a file that came in as "Screens" goes out as "Display",
        // with its page still in it.
        EXPECT_EQ(root.tagName(), QStringLiteral("Display"));
        EXPECT_EQ(root.firstChildElement(QStringLiteral("DisplayPage")).attribute(QStringLiteral("name")),
                  QStringLiteral("kept"));
        // The file as written is read whole: opened again, nothing more is kept.
        control->closeProject();
        control->openProjectFile(projectPath);
        ASSERT_NE(display(), nullptr);
        EXPECT_TRUE(display()->partlyRead().isWhole()) << display()->partlyRead().reason().toStdString();
        // The warnings are not cleared before the second opening, so a count still at 1 means that
        // opening raised none.
        EXPECT_EQ(ShellEnv::warnings.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(folder + "/display.xml.unread.1"));
        control->closeProject();
        // Without this the next turn would find the project "Partly" already there, along with the
        // ".unread" copy of this one.
        QDir(folder).removeRecursively();
    }
}

// An item of a kind this IDE does not know is not shown, and the user is told which;
// a save writes it back in its place as it stood, so no copy is needed.
TEST_F(HmiTest, ADisplayItemOfAnUnknownKindIsWrittenBackInItsPlace)
{
    const QByteArray page = "<DisplayPage name=\"kept\" isPopPage=\"false\"><X>0</X><Y>0</Y><xDim>128</xDim><yDim>64</yDim>";
    const QByteArray text = "<displayItem type=\"DisplayGraphicsText\"><x>2</x><y>3</y><text>Speed</text></displayItem>";
    // Carries an attribute and a nested element of its own, so the checks below show that the item
    // is kept in full depth and not just by its type.
    const QByteArray gauge =
        "<displayItem type=\"DisplayGraphicsGauge\" style=\"round\"><x>1</x><needle><colour>red</colour></needle>"
        "</displayItem>";
    const struct
    {
        const char *name;
        QByteArray items;
        QStringList order; // the items' types as saved
    } cases[] = {
        {"alone", gauge, {"DisplayGraphicsGauge"}},
        {"between known ones", text + gauge + text, {"DisplayGraphicsText", "DisplayGraphicsGauge", "DisplayGraphicsText"}},
        {"first and last", gauge + text + gauge, {"DisplayGraphicsGauge", "DisplayGraphicsText", "DisplayGraphicsGauge"}},
    };
    // Unlike keptWarning(), this text promises that the item is written back and mentions no copy.
    const QString told = QStringLiteral(
        "warning|The file \"display.xml\" holds what the IDE does not show (the display item of the type "
        "\"DisplayGraphicsGauge\" on the page \"kept\"); a save writes it back as it stands.");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(newLcdProject(QStringLiteral("Unknown")), nullptr);
        control->closeProject();
        // The flawless page is wrapped around the case's items, so the unknown kind is the only
        // thing there is to report.
        writeFile(folder + "/display.xml", "<Display>" + page + c.items + "</DisplayPage></Display>");
        ShellEnv::warnings.clear();
        control->openProjectFile(projectPath);
        ASSERT_NE(display(), nullptr);
        // One warning even where the file holds two gauges: the same type on the same page is
        // named once.
        EXPECT_EQ(ShellEnv::warnings, QStringList {told});
        EXPECT_FALSE(QFileInfo::exists(folder + "/display.xml.unread"));
        ASSERT_TRUE(control->getAppManager()->saveProject()) << control->getAppManager()->lastError().toStdString();
        const QDomElement saved =
            readXml(folder + "/display.xml").documentElement().firstChildElement(QStringLiteral("DisplayPage"));
        QStringList order;
        // Asking for the next sibling by tag passes over X, Y, xDim and yDim, which are also
        // children of the page.
        for (QDomElement e = saved.firstChildElement(QStringLiteral("displayItem")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("displayItem")))
            order << e.attribute(QStringLiteral("type"));
        EXPECT_EQ(order, c.order);
        QDomElement kept = saved.firstChildElement(QStringLiteral("displayItem"));
        // Finds the first gauge, which is the second item in the case "between known ones". If
        // none was saved, the loop ends on a null element, whose empty attributes and text fail
        // the checks below.
        while (!kept.isNull() && kept.attribute(QStringLiteral("type")) != QLatin1String("DisplayGraphicsGauge"))
            kept = kept.nextSiblingElement(QStringLiteral("displayItem"));
        EXPECT_EQ(kept.attribute(QStringLiteral("style")), QStringLiteral("round"));
        EXPECT_EQ(kept.firstChildElement(QStringLiteral("needle")).firstChildElement(QStringLiteral("colour")).text(),
                  QStringLiteral("red"));
        // Opened again: told again, still nothing to keep.
        control->closeProject();
        control->openProjectFile(projectPath);
        ASSERT_NE(display(), nullptr);
        // An unknown kind does not count as partly read, because a save loses nothing of it.
        EXPECT_TRUE(display()->partlyRead().isWhole()) << display()->partlyRead().reason().toStdString();
        // The list still holds the entry from the first opening, so being told again makes two.
        EXPECT_EQ(ShellEnv::warnings, (QStringList {told, told}));
        control->closeProject();
        QDir(folder).removeRecursively();
    }
}

// The display files of the tests and of the shipped template, as the IDE writes them, read whole.
TEST_F(HmiTest, TheIdesOwnDisplayFilesReadWhole)
{
    // The macros expand to string literals, which the compiler joins with the rest of the path.
    QStringList files{QStringLiteral(NOXA_SOURCE_DIR "/platform/data/cfg/Templates/Blinker/display.xml")};
    // entryList() returns bare file names, so the folder is put in front of each one.
    for (const QString &name : QDir(QStringLiteral(NOXA_TEST_DATA_DIR)).entryList({QStringLiteral("*.xml")}, QDir::Files))
        files << QStringLiteral(NOXA_TEST_DATA_DIR "/") + name;
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        std::unique_ptr<DisplayManager> d(
            DisplayManager::load(path, QString(), *ShellEnv::prompts, nullptr, nullptr, nullptr));
        EXPECT_FALSE(d->pageNames().isEmpty());
        EXPECT_TRUE(d->partlyRead().isWhole()) << d->partlyRead().reason().toStdString();
    }
    // Checked once after the loop: nothing clears the list in between, so a warning from any of
    // the files would show here.
    EXPECT_TRUE(ShellEnv::warnings.isEmpty());
}

// 30 000 nested elements: the display opens empty, and the file is kept as it was
// when it is read, with the line and column it stopped at.
TEST_F(HmiTest, DeepDisplayFileIsKeptWithTheReason)
{
    ASSERT_NE(newLcdProject("Deep"), nullptr);
    control->closeProject();
    const QByteArray deep = "<Display>\n" + QByteArray("<DisplayPage>").repeated(30000)
        + QByteArray("</DisplayPage>").repeated(30000) + "</Display>";
    writeFile(folder + "/display.xml", deep);
    ShellEnv::warnings.clear();
    control->openProjectFile(projectPath);
    ASSERT_NE(display(), nullptr);
    // Even the outermost pages, which lie well within the limit, are not taken over: a file that
    // does not parse yields nothing.
    EXPECT_EQ(display()->pageNames(), QStringList());
    EXPECT_TRUE(display()->partlyRead().reason().contains("too many nested elements (limit is 256)"));
    EXPECT_EQ(readAll(folder + "/display.xml.unread"), deep);
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().contains("could not be read whole (Line 2, column "))
        << ShellEnv::warnings.first().toStdString();
    // The first closing bracket belongs to the reason and the second to the sentence around it, so
    // this also checks how the two are joined.
    EXPECT_TRUE(ShellEnv::warnings.first().contains("(limit is 256)); it is kept as "))
        << ShellEnv::warnings.first().toStdString();
    ASSERT_TRUE(control->getAppManager()->saveProject());
    EXPECT_EQ(ShellEnv::warnings.size(), 1);
    control->closeProject();
}

TEST_F(HmiTest, FailedDisplayWriteFailsTheSave)
{
    ASSERT_NE(newLcdProject("Locked"), nullptr);
    // A folder where the file should be: the temporary file cannot replace it.
    QFile::remove(folder + "/display.xml");
    // mkpath() would fail while a file of that name exists, so the file is removed first.
    ASSERT_TRUE(QDir().mkpath(folder + "/display.xml"));
    EXPECT_FALSE(control->getAppManager()->saveProject());
    // The error has to name the file, so that the user learns which part of the save failed.
    EXPECT_TRUE(control->getAppManager()->lastError().contains("display.xml"));
    QDir(folder + "/display.xml").removeRecursively();
    control->closeProject();
}

// The project's prompts reach the display it creates and the one it loads, and
// every page of them; prompts handed to the display later reach the pages too.
TEST_F(HmiTest, TheProjectsPromptsReachTheDisplayAndItsPages)
{
    ASSERT_NE(newLcdProject(QStringLiteral("Asks")), nullptr);
    // A page added after creation, to show that later pages receive the prompts as well as the
    // first one.
    display()->createPage(QStringLiteral("second"));
    // Saved now because the second round reads the project from disk, where both pages have to be
    // found.
    ASSERT_TRUE(control->getAppManager()->saveProject());
    // The end of the body closes and reopens the project, so the first turn checks the display as
    // created and the second the one loaded from the file. The last reopening leaves a project
    // open for the checks after the loop.
    for (const char *round : {"created", "loaded"}) {
        SCOPED_TRACE(round);
        // Fetched anew in each turn, since the project is closed and opened in between.
        UserPrompts *project = &control->getAppManager()->prompts();
        EXPECT_EQ(display()->prompts(), project);
        ASSERT_EQ(display()->pages().size(), 2);
        for (DisplayGraphicsScene *page : display()->pages())
            EXPECT_EQ(page->prompts(), project);
        control->closeProject();
        control->openProjectFile(projectPath);
        ASSERT_NE(display(), nullptr);
    }
    // Hands over other prompts once the pages exist, so the checks below pass only if the display
    // forwards the change to the pages it already has.
    scriptPrompts();
    for (DisplayGraphicsScene *page : display()->pages())
        EXPECT_EQ(page->prompts(), &scripted);
    control->closeProject();
}
