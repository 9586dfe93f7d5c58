// The display resources of the assembled IDE as a user makes them on the Display
// page: an enumeration added and renamed from the display tree (a taken and an
// illegal name refused with their warning), its values and descriptions typed
// into its table, a wrong value refused, an entry copied and pasted and the paste
// undone; an image list with its value ranges and a picture chosen through the
// file prompt; a string list made by a string-list item and filled in its edit
// dialog. A variable shown by the enumeration, an animation of the image list and
// the string-list item on a page; saved, closed and opened again, all is kept.
#include "AssembledApp.h"
#include "RoadDialogs.h"
#include "RoadHmi.h"
#include "RoadTemplate.h"

#include "core/MdiSubWindowWithComponent.h"
#include "hmi/DisplayGraphicsAnimation.h"
#include "hmi/DisplayGraphicsStringList.h"
#include "hmi/DisplayGraphicsVariable.h"
#include "hmi/DisplayMainWindow.h"
#include "hmi/DisplaySetFormatDialog.h"
#include "hmi/DisplayTreeWidget.h"
#include "hmi_resources/EnumerateView.h"
#include "hmi_resources/ImageListView.h"
#include "hmi_resources/StringListTableView.h"
#include "hmi_resources/StringListsEditDialog.h"
#include "shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include <functional>

using namespace road;

namespace {

// The texts of a table, "a|b" for each row.
QStringList rowsOf(QAbstractItemModel *model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The attributes of the elements of that tag below the element, "a|b" for each.
QStringList attributesOf(const QDomElement &parent, const QString &tag, const QStringList &names)
{
    QStringList found;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        QStringList values;
        for (const QString &n : names)
            values << e.attribute(n);
        found << values.join(QLatin1Char('|'));
    }
    return found;
}

// The page item of that type's child element's text in a saved page.
QString itemField(const QDomElement &page, const QString &type, const QString &field)
{
    for (QDomElement e = page.firstChildElement(QStringLiteral("displayItem")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("displayItem")))
        if (e.attribute(QStringLiteral("type")) == type)
            return e.firstChildElement(field).text();
    return QStringLiteral("<no %1>").arg(type);
}

// A picture of black and white blocks, as a user draws an icon for the LCD.
QImage icon(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, Qt::black);
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::black);
    return image;
}

// The rename prompt: what it asks and proposes kept, the name typed over, OK.
Answers::Step renameTo(const QString &name, QStringList *asked)
{
    return [name, asked](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        auto *label = w->findChild<QLabel *>(QStringLiteral("label"));
        if (!edit || !label || !okButton(w))
            return false;
        *asked << w->windowTitle() + QStringLiteral(" / ") + label->text() + QStringLiteral(" / ") + edit->text();
        retype(edit, name);
        clickOk(w);
        return true;
    };
}

// The menu of the table at a point of its viewport, that entry chosen.
void tableMenu(QAbstractItemView *table, const QPoint &at, const QString &entry)
{
    Answers::push(entry, chooseMenuEntry(entry));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &event);
}

// A place of the table below its rows.
QPoint belowRows(QAbstractItemView *table) { return QPoint(10, table->viewport()->height() - 5); }

QPoint onCell(QAbstractItemView *table, int row, int column)
{
    return table->visualRect(table->model()->index(row, column)).center();
}

// A text typed over in a cell; the cell shows `shown` then.
void typeCell(QAbstractItemView *table, int row, int column, const QString &text, const QString &shown)
{
    const QModelIndex cell = table->model()->index(row, column);
    typeIntoCell(table, cell, text);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell.data().toString() == shown; }))
        << row << "," << column << ": " << cell.data().toString().toStdString();
}

class HmiResourcesRoad : public TemplateRoad
{
protected:
    void SetUp() override
    {
        TemplateRoad::SetUp();
        ASSERT_NO_FATAL_FAILURE(showPage(2));
    }
    void TearDown() override
    {
        TemplateRoad::TearDown();
        window()->setCurrentPage(1);
    }
    QDomDocument savedDisplay() const
    {
        QDomDocument d;
        EXPECT_TRUE(d.setContent(fileBytes(dir.filePath(QStringLiteral("display.xml")))));
        return d;
    }
};

} // namespace

TEST_F(HmiResourcesRoad, ResourcesMadeInTheirTablesAndUsedOnAPageAreKeptOverASaveAndAReopen)
{
    // An enumeration from the menu of "Enumeratives", renamed: its own name and an illegal one refused.
    fromDisplayMenu(QStringLiteral("Enumeratives"), QStringLiteral("Add new"));
    ASSERT_TRUE(displayRow(QStringLiteral("enum0")));
    QStringList asked, warnings;
    for (const char *refused : {"enum0", "1st"})
        fromDisplayMenu(QStringLiteral("enum0"), QStringLiteral("Rename"), [&] {
            Answers::push(QStringLiteral("new name"), renameTo(QLatin1String(refused), &asked));
            Answers::push(QStringLiteral("refusal"), clickButton(QMessageBox::Ok, &warnings));
        });
    EXPECT_EQ(warnings, QStringList({"The entered name already exists", "Invalid name input!"}));
    fromDisplayMenu(QStringLiteral("enum0"), QStringLiteral("Rename"),
             [&] { Answers::push(QStringLiteral("new name"), renameTo(QStringLiteral("Modes"), &asked)); });
    EXPECT_EQ(asked, QStringList({"Rename EnumName / New name: / enum0", "Rename EnumName / New name: / enum0",
                               "Rename EnumName / New name: / enum0"}));
    EXPECT_FALSE(displayRow(QStringLiteral("enum0")));

    // Its table: two entries appended, described; a value that is no number and a taken one refused.
    EnumerateView *modes = openFromDisplayTree<EnumerateView>(QStringLiteral("Modes"));
    ASSERT_TRUE(modes);
    for (int i = 0; i < 2; ++i) {
        tableMenu(modes, belowRows(modes), QStringLiteral("Append"));
        ASSERT_TRUE(waitForAnswers());
    }
    EXPECT_EQ(rowsOf(modes->model()), QStringList({"0|", "1|"}));
    typeCell(modes, 0, 1, QStringLiteral("Stopped"), QStringLiteral("Stopped"));
    typeCell(modes, 1, 1, QStringLiteral("Running"), QStringLiteral("Running"));
    warnings.clear();
    for (const char *refused : {"-3", "0"}) {
        Answers::push(QStringLiteral("refused value"), clickButton(QMessageBox::Ok, &warnings));
        typeCell(modes, 1, 0, QLatin1String(refused), QStringLiteral("1"));
        ASSERT_TRUE(waitForAnswers());
    }
    EXPECT_EQ(warnings, QStringList({"The Value must be pure numeric characters.",
                                     "The Value entered already exists,or the input format is incorrect."}));
    typeCell(modes, 1, 0, QStringLiteral("5"), QStringLiteral("5"));
    // Copied and pasted: the copy takes the smallest free value; Z takes the paste back.
    tableMenu(modes, onCell(modes, 0, 1), QStringLiteral("Copy"));
    ASSERT_TRUE(waitForAnswers());
    tableMenu(modes, belowRows(modes), QStringLiteral("Paste"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(rowsOf(modes->model()), QStringList({"0|Stopped", "5|Running", "1|Stopped"}));
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Z);
    const QStringList entries = {"0|Stopped", "5|Running"};
    EXPECT_EQ(rowsOf(modes->model()), entries);

    // An image list: a picture for 0, none for 1 to 10.
    fromDisplayMenu(QStringLiteral("Image Lists"), QStringLiteral("Add new"));
    ImageListView *pictures = openFromDisplayTree<ImageListView>(QStringLiteral("List0"));
    ASSERT_TRUE(pictures);
    for (int i = 0; i < 2; ++i) {
        tableMenu(pictures, belowRows(pictures), QStringLiteral("Append"));
        ASSERT_TRUE(waitForAnswers());
    }
    const QStringList ranges = {"0", "0", "1", "10"};
    for (int i = 0; i < ranges.size(); ++i)
        typeCell(pictures, i / 2, i % 2, ranges[i], ranges[i]);
    const QImage on = icon(16, 8);
    const QString onFile = dir.filePath(QStringLiteral("on.png"));
    ASSERT_TRUE(on.save(onFile));
    QWidget *pictureEditor = openCell(pictures, pictures->model()->index(0, 2));
    ASSERT_TRUE(pictureEditor);
    Answers::push(QStringLiteral("picture file"), chooseFile(onFile));
    QTest::mouseClick(pictureEditor->findChild<QPushButton *>(), Qt::LeftButton);
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(pictureEditor->findChild<QLabel *>()->text(), QStringLiteral("on.png"));
    // Another cell clicked: the picture's edit ends.
    QTest::mouseClick(pictures->viewport(), Qt::LeftButton, Qt::NoModifier, onCell(pictures, 1, 0));
    const QStringList listed = {"0|0|on.png", "1|10|"};
    EXPECT_EQ(rowsOf(pictures->model()), listed);
    // One undo takes picture and name back together, one redo brings both.
    pictures->setFocus();
    QTest::keyClick(pictures, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(pictures->model()), QStringList({"0|0|", "1|10|"}));
    QTest::keyClick(pictures, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(pictures->model()), listed);

    // On page1: the counter shown by the enumeration's descriptions.
    DisplayGraphicsView *page = openPage(QStringLiteral("page1"));
    ASSERT_TRUE(page);
    auto *field = insertItem<DisplayGraphicsVariable>(page, "actionDisplayVariable", QPoint(0, 0));
    ASSERT_TRUE(field);
    ASSERT_NO_FATAL_FAILURE(pickVariable(QStringLiteral("Count")));
    ASSERT_TRUE(waitForAnswers());
    QStringList offered;
    Answers::push(QStringLiteral("format"), answer<DisplaySetFormatDialog>([&offered](DisplaySetFormatDialog *d) {
        auto *names = d->findChild<QComboBox *>(QStringLiteral("comboBox_Enumerative"));
        for (int i = 0; i < names->count(); ++i)
            offered << names->itemText(i);
        QTest::mouseClick(d->findChild<QCheckBox *>(QStringLiteral("checkBox_Enumerative")), Qt::LeftButton);
        EXPECT_TRUE(names->isEnabled());
        EXPECT_EQ(names->currentText(), QStringLiteral("Modes"));
        clickOk(d);
    }));
    QWidget *format = clickPropertyDots(QStringLiteral("Format"));
    ASSERT_TRUE(format);
    ASSERT_TRUE(waitForAnswers());
    commitProperty(format, QStringLiteral("Format"), QStringLiteral("Modes"));
    EXPECT_EQ(offered, QStringList("Modes"));
    EXPECT_EQ(field->formatType(), DisplayGraphicsObject::ENUM_FORMAT);
    EXPECT_EQ(field->format(), QStringLiteral("Modes"));

    // An animation of the image list.
    auto *lamp = insertItem<DisplayGraphicsAnimation>(page, "actionDisplayAnimation", QPoint(64, 0));
    ASSERT_TRUE(lamp);
    ASSERT_NO_FATAL_FAILURE(chooseProperty(QStringLiteral("Image list"), QStringLiteral("List0")));
    EXPECT_EQ(lamp->imageList(), QStringLiteral("List0"));

    // A string-list item brings its own list; its strings typed in the list's dialog.
    auto *states = insertItem<DisplayGraphicsStringList>(page, "actionDisplayStringList", QPoint(0, 40));
    ASSERT_TRUE(states);
    EXPECT_EQ(states->strList(), QStringLiteral("strList"));
    ASSERT_TRUE(displayRow(QStringLiteral("strList")));
    EXPECT_EQ(displayRow(QStringLiteral("strList"))->parent(), displayRow(QStringLiteral("String Lists")));
    Answers::push(QStringLiteral("string list"), answer<StringListsEditDialog>([](StringListsEditDialog *d) {
        auto *table = d->findChild<StringListTableView *>(QStringLiteral("tableView"));
        ASSERT_TRUE(table);
        for (int i = 0; i < 2; ++i) {
            tableMenu(table, belowRows(table), QStringLiteral("Append"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == i + 1; }));
        }
        EXPECT_EQ(rowsOf(table->model()), QStringList({"|TRUE", "|TRUE"}));
        typeCell(table, 0, 0, QStringLiteral("Idle"), QStringLiteral("Idle"));
        typeCell(table, 1, 0, QStringLiteral("Busy"), QStringLiteral("Busy"));
        clickOk(d);
    }));
    QWidget *strings = clickPropertyDots(QStringLiteral("String List"));
    ASSERT_TRUE(strings);
    ASSERT_TRUE(waitForAnswers());
    commitProperty(strings, QStringLiteral("String List"), QStringLiteral("strList"));

    // Saved: display.xml holds the three resources and the page's items name them.
    press(QStringLiteral("action_save_project"));
    const QDomElement display = savedDisplay().documentElement();
    const QDomElement enumItem = display.firstChildElement(QStringLiteral("DisplayEnum")).firstChildElement(QStringLiteral("EnumItem"));
    EXPECT_EQ(enumItem.attribute(QStringLiteral("name")), QStringLiteral("Modes"));
    EXPECT_EQ(attributesOf(enumItem, QStringLiteral("valueItem"), {"value", "description"}), entries);
    const QDomElement imageList =
        display.firstChildElement(QStringLiteral("DisplayImageList")).firstChildElement(QStringLiteral("ImageList"));
    EXPECT_EQ(imageList.attribute(QStringLiteral("name")), QStringLiteral("List0"));
    EXPECT_EQ(attributesOf(imageList, QStringLiteral("aIamge"), {"initValue", "endVaule", "imageName"}), listed);
    const QDomElement first = imageList.firstChildElement(QStringLiteral("aIamge"));
    const QImage stored = QImage::fromData(
        QByteArray::fromBase64(first.firstChildElement(QStringLiteral("aIamgeBase64")).text().toLatin1()));
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), on);
    EXPECT_TRUE(first.nextSiblingElement(QStringLiteral("aIamge")).firstChildElement(QStringLiteral("aIamgeBase64")).text().isEmpty());
    const QDomElement stringList =
        display.firstChildElement(QStringLiteral("DisplayStringLists")).firstChildElement(QStringLiteral("StringList"));
    EXPECT_EQ(stringList.attribute(QStringLiteral("name")), QStringLiteral("strList"));
    EXPECT_EQ(stringList.firstChildElement(QStringLiteral("fontType")).text(), QStringLiteral("8"));
    EXPECT_EQ(attributesOf(stringList, QStringLiteral("strListInfo"), {"string", "variable", "visiable"}),
              QStringList({"Idle|TRUE|TRUE", "Busy|TRUE|TRUE"}));
    const QDomElement page1 = display.firstChildElement(QStringLiteral("DisplayPage"));
    EXPECT_EQ(itemField(page1, QStringLiteral("DisplayGraphicsVariable"), QStringLiteral("format")), QStringLiteral("Modes"));
    EXPECT_EQ(itemField(page1, QStringLiteral("DisplayGraphicsAnimation"), QStringLiteral("imageList")), QStringLiteral("List0"));
    EXPECT_EQ(itemField(page1, QStringLiteral("DisplayGraphicsStringList"), QStringLiteral("strList")), QStringLiteral("strList"));
    const QByteArray saved = fileBytes(dir.filePath(QStringLiteral("display.xml")));

    // Opened again: the same resources in their tables, the items still naming them; saved so, the same file.
    closeWithoutSaving();
    openProject();
    showPage(2);
    if (HasFatalFailure())
        return;
    EnumerateView *reopened = openFromDisplayTree<EnumerateView>(QStringLiteral("Modes"));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(rowsOf(reopened->model()), entries);
    ImageListView *reopenedPictures = openFromDisplayTree<ImageListView>(QStringLiteral("List0"));
    ASSERT_TRUE(reopenedPictures);
    EXPECT_EQ(rowsOf(reopenedPictures->model()), listed);
    EXPECT_EQ(displayRow(QStringLiteral("strList"))->parent(), displayRow(QStringLiteral("String Lists")));
    DisplayGraphicsView *again = openPage(QStringLiteral("page1"));
    ASSERT_TRUE(again);
    QStringList named;
    for (DisplayGraphicsObject *item : sceneOf(again)->itemList()) {
        if (auto *v = qobject_cast<DisplayGraphicsVariable *>(item))
            named << v->format();
        else if (auto *a = qobject_cast<DisplayGraphicsAnimation *>(item))
            named << a->imageList();
        else if (auto *s = qobject_cast<DisplayGraphicsStringList *>(item))
            named << s->strList();
    }
    EXPECT_EQ(named, QStringList({"Modes", "List0", "strList"}));
    press(QStringLiteral("action_save_project"));
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("display.xml"))), saved);
}
