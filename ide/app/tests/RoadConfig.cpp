#include "RoadConfig.h"

#include "RoadDialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QSpinBox>
#include <QTreeWidget>

namespace road {

void clickConfigItem(const QString &text)
{
    QTreeWidgetItem *item = configItem(text);
    ASSERT_TRUE(item) << text.toStdString();
    QTest::mouseClick(configTree()->viewport(), Qt::LeftButton, Qt::NoModifier, shownConfigItem(item));
}

void configMenuOn(const QString &text)
{
    QTreeWidgetItem *item = configItem(text);
    ASSERT_TRUE(item) << text.toStdString();
    const QPoint at = shownConfigItem(item);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, configTree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(configTree()->viewport(), &menu);
}

void fromConfigMenu(const QString &item, const QString &entry, const std::function<void()> &then)
{
    chooseInMenu([&item] { configMenuOn(item); }, entry, then);
}

void typeValue(QSpinBox *box, int value)
{
    ASSERT_TRUE(box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->value(), value) << box->objectName().toStdString();
}

} // namespace road
