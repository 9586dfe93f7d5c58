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
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    QStringList roots;
    for (int i = 0; i < 4; ++i)
        roots << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(roots, QStringList({"Pages", "Enumeratives", "Image Lists", "String Lists"}));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("page1"));
}

namespace {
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

QStringList childTags(const QDomElement &e)
{
    QStringList tags;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        tags << c.tagName();
    return tags;
}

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
    std::unique_ptr<DisplayManager> d(DisplayManager::load(dir.path() + "/display.xml", QString(), *ShellEnv::prompts, nullptr, nullptr, nullptr));
    ASSERT_EQ(d->pageNames(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(d->pages().at(0)->pageId(), 1);
    EXPECT_EQ(d->pages().at(2)->pageId(), 3);
    DisplayGraphicsScene *a = d->pages().first();
    EXPECT_TRUE(a->isPopPage());
    EXPECT_FALSE(d->pages().at(2)->isPopPage());
    EXPECT_EQ(QRect(a->pageX(), a->pageY(), a->xDim(), a->yDim()), QRect(3, 4, 50, 20));
    // Ids and z values count every child node; names are made afresh.
    ASSERT_EQ(a->itemList().size(), 2);
    EXPECT_EQ(a->itemList().at(0)->itemId(), 4);
    EXPECT_EQ(a->itemList().at(0)->zValue(), 4);
    EXPECT_EQ(a->itemList().at(1)->itemId(), 6);
    EXPECT_EQ(a->itemList().at(0)->itemName(), QStringLiteral("String_0"));
    EXPECT_EQ(a->itemList().at(1)->itemName(), QStringLiteral("Button_0"));
    EXPECT_EQ(a->itemList().at(1)->property("action").toInt(), 255);
    EXPECT_EQ(a->itemList().at(1)->property("pictureWidth").toUInt(), 32u);
    // Only the second enumeration section is read.
    ASSERT_EQ(d->enumerations().size(), 1);
    EXPECT_EQ(d->enumerations().first(), qMakePair(QStringLiteral("second"), QStringLiteral("Three")));

    ASSERT_TRUE(d->save(dir.path() + "/saved.xml"));
    const QDomElement root = readXml(dir.path() + "/saved.xml").documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Display"));
    EXPECT_EQ(childTags(root), QStringList({"DisplayPage", "DisplayPage", "DisplayPage", "DisplayEnum",
                                            "DisplayImageList", "DisplayStringLists"}));
    const QDomElement text = root.firstChildElement().firstChildElement(QStringLiteral("displayItem"));
    EXPECT_EQ(childTags(text), QStringList({"x", "y", "borderPoint", "visibleItem", "isVisibleItemFalg", "font", "text"}));
    EXPECT_EQ(text.firstChildElement("visibleItem").text(), QStringLiteral("True"));
    EXPECT_EQ(text.nextSiblingElement().firstChildElement("action").text(), QStringLiteral("255"));
    // Reading the saved file and saving again gives the same bytes.
    std::unique_ptr<DisplayManager> again(DisplayManager::load(dir.path() + "/saved.xml", QString(), *ShellEnv::prompts, nullptr, nullptr, nullptr));
    EXPECT_EQ(again->toXmlBytes(), readAll(dir.path() + "/saved.xml"));
}

TEST_F(HmiTest, ElementOrderOfEveryKind)
{
    DisplayManager *d = newLcdProject();
    ASSERT_NE(d, nullptr);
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
        std::unique_ptr<DisplayGraphicsObject> item(createItemAt(k.first, QPointF(1, 2)));
        QDomDocument doc;
        QDomElement root = doc.createElement("r");
        doc.appendChild(root);
        item->toXml(root);
        EXPECT_EQ(childTags(root.firstChildElement()), k.second) << k.first;
    }
}

TEST_F(HmiTest, PageIdsNamesAndOrder)
{
    DisplayManager *d = newLcdProject();
    ASSERT_NE(d, nullptr);
    d->createPage("p2");
    d->createPage("p3");
    int reason = 0;
    EXPECT_FALSE(d->checkPageName(QString(), reason));
    EXPECT_EQ(reason, 1);
    EXPECT_FALSE(d->checkPageName("page1", reason));
    EXPECT_EQ(reason, 2);
    EXPECT_TRUE(d->checkPageName("Page1", reason));
    EXPECT_EQ(d->pageIndex("nosuch"), -1);
    d->createPage("page1_1");
    EXPECT_EQ(d->uniquePageName("page1"), QStringLiteral("page1_2"));
    EXPECT_EQ(d->uniquePageName(QString()), QStringLiteral("page"));
    // A deleted page leaves its id to the next new page.
    DisplayGraphicsScene *p2 = d->pages().at(1);
    EXPECT_EQ(p2->pageId(), 2);
    std::unique_ptr<DisplayGraphicsScene> gone(p2);
    const_cast<QList<DisplayGraphicsScene *> &>(d->pages()).removeAll(p2);
    EXPECT_EQ(d->createPage("new")->pageId(), 2);
}

TEST_F(HmiTest, UnreadableDisplayFileSurvivesOpenAndSave)
{
    ASSERT_NE(newLcdProject("Broken"), nullptr);
    control->closeProject();
    const QByteArray garbage("<Display><DisplayPage name=\"x\"></Disp");
    writeFile(folder + "/display.xml", garbage);
    ShellEnv::warnings.clear();
    control->openProjectFile(projectPath);
    ASSERT_NE(display(), nullptr);
    EXPECT_EQ(display()->pageNames(), QStringList());
    ASSERT_TRUE(control->getAppManager()->saveProject());
    EXPECT_EQ(readAll(folder + "/display.xml.unread"), garbage);
    EXPECT_TRUE(readXml(folder + "/display.xml").documentElement().tagName() == QLatin1String("Display"));
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().contains("display.xml.unread"));
    // Only the first save keeps the old file; later saves write the new one.
    ASSERT_TRUE(control->getAppManager()->saveProject());
    EXPECT_FALSE(QFileInfo::exists(folder + "/display.xml.unread.1"));
}

// A display file holding what this version does not read (another root, an element it
// does not know) opens with what it reads; before the first save writes over it, it is
// kept whole beside, and the user is told what was not read.
TEST_F(HmiTest, ADisplayFileWithWhatIsNotReadIsKeptBeforeTheFirstSave)
{
    const struct
    {
        const char *name;
        QByteArray file;
        QStringList pages;
        const char *reason;
    } cases[] = {
        {"foreign root", "<Screens><DisplayPage name=\"kept\" isPopPage=\"false\"/></Screens>", {"kept"},
         "its root is \"Screens\", not \"Display\""},
        {"unknown element",
         "<Display><DisplayPage name=\"kept\" isPopPage=\"false\"/><DisplayAlarms count=\"3\"/></Display>", {"kept"},
         "it holds the element \"DisplayAlarms\", which is not read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(newLcdProject(QStringLiteral("Partly")), nullptr);
        control->closeProject();
        writeFile(folder + "/display.xml", c.file);
        ShellEnv::warnings.clear();
        control->openProjectFile(projectPath);
        ASSERT_NE(display(), nullptr);
        EXPECT_EQ(display()->pageNames(), c.pages);
        EXPECT_TRUE(ShellEnv::warnings.isEmpty());
        ASSERT_TRUE(control->getAppManager()->saveProject()) << control->getAppManager()->lastError().toStdString();
        EXPECT_EQ(readAll(folder + "/display.xml.unread"), c.file);
        ASSERT_EQ(ShellEnv::warnings.size(), 1);
        EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String(c.reason))) << ShellEnv::warnings.first().toStdString();
        EXPECT_TRUE(ShellEnv::warnings.first().contains("\"display.xml.unread\""));
        const QDomElement root = readXml(folder + "/display.xml").documentElement();
        EXPECT_EQ(root.tagName(), QStringLiteral("Display"));
        EXPECT_EQ(root.firstChildElement(QStringLiteral("DisplayPage")).attribute(QStringLiteral("name")),
                  QStringLiteral("kept"));
        // The file as written is read whole: the next save keeps nothing more.
        ShellEnv::warnings.clear();
        ASSERT_TRUE(control->getAppManager()->saveProject());
        EXPECT_TRUE(ShellEnv::warnings.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder + "/display.xml.unread.1"));
        control->closeProject();
        QDir(folder).removeRecursively();
    }
}

// 30 000 nested elements: the display opens empty, and the first save keeps the
// file as it was and names the line and column it stopped at.
TEST_F(HmiTest, DeepDisplayFileIsKeptWithTheReason)
{
    ASSERT_NE(newLcdProject("Deep"), nullptr);
    control->closeProject();
    const QByteArray deep = "<Display>\n" + QByteArray("<DisplayPage>").repeated(30000)
        + QByteArray("</DisplayPage>").repeated(30000) + "</Display>";
    writeFile(folder + "/display.xml", deep);
    control->openProjectFile(projectPath);
    ASSERT_NE(display(), nullptr);
    EXPECT_EQ(display()->pageNames(), QStringList());
    EXPECT_TRUE(display()->unreadableReason().contains("too many nested elements (limit is 256)"));
    ShellEnv::warnings.clear();
    ASSERT_TRUE(control->getAppManager()->saveProject());
    EXPECT_EQ(readAll(folder + "/display.xml.unread"), deep);
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().contains("could not be read (Line 2, column "))
        << ShellEnv::warnings.first().toStdString();
}

TEST_F(HmiTest, FailedDisplayWriteFailsTheSave)
{
    ASSERT_NE(newLcdProject("Locked"), nullptr);
    // A folder where the file should be: the temporary file cannot replace it.
    QFile::remove(folder + "/display.xml");
    ASSERT_TRUE(QDir().mkpath(folder + "/display.xml"));
    EXPECT_FALSE(control->getAppManager()->saveProject());
    EXPECT_TRUE(control->getAppManager()->lastError().contains("display.xml"));
    QDir(folder + "/display.xml").removeRecursively();
}

// The project's prompts reach the display it creates and the one it loads, and
// every page of them; prompts handed to the display later reach the pages too.
TEST_F(HmiTest, TheProjectsPromptsReachTheDisplayAndItsPages)
{
    ASSERT_NE(newLcdProject(QStringLiteral("Asks")), nullptr);
    display()->createPage(QStringLiteral("second"));
    ASSERT_TRUE(control->getAppManager()->saveProject());
    for (const char *round : {"created", "loaded"}) {
        SCOPED_TRACE(round);
        UserPrompts *project = &control->getAppManager()->prompts();
        EXPECT_EQ(display()->prompts(), project);
        ASSERT_EQ(display()->pages().size(), 2);
        for (DisplayGraphicsScene *page : display()->pages())
            EXPECT_EQ(page->prompts(), project);
        control->closeProject();
        control->openProjectFile(projectPath);
        ASSERT_NE(display(), nullptr);
    }
    scriptPrompts();
    for (DisplayGraphicsScene *page : display()->pages())
        EXPECT_EQ(page->prompts(), &scripted);
}
