/*
 * Checks the project property frame against a real project manager on a temporary project, and the
 * property table model on its own. The frame's widgets are found by object name and operated as a
 * user would, while the manager is read to see what was stored.
 */
#include "project/PouInterfaceStore.h"
#include "tree/ProjectManager.h"
#include "tree/ProjectPropertyFrame.h"

#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

TEST(ProjectPropertyFrame, ShowsTheTextsAndStoresEveryDescriptionChange)
{
    QTemporaryDir dir;
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("project"));
    doc.appendChild(root);
    QDomElement props = doc.createElement(QStringLiteral("prjProperties"));
    root.appendChild(props);
    PouInterfaceStore store;
    std::unique_ptr<ProjectManager> manager(ProjectManager::createProject(
        dir.path() + QStringLiteral("/P.vantrelprj"), nullptr, nullptr, nullptr, props, nullptr, &store));
    // The tag and the ampersand would be altered if the frame took the description for rich text.
    manager->setProjectDescription(QStringLiteral("<b>pump</b> & valve"));
    ProjectPropertyFrame frame(manager.get());
    struct Widgets
    {
        QLineEdit *lineEdit_projectType, *lineEdit_createAbout, *lineEdit_lastEditAbout;
        QTextEdit *textEdit_projDescription;
        QPushButton *pushButton;
    } w{frame.findChild<QLineEdit *>("lineEdit_projectType"), frame.findChild<QLineEdit *>("lineEdit_createAbout"),
        frame.findChild<QLineEdit *>("lineEdit_lastEditAbout"), frame.findChild<QTextEdit *>("textEdit_projDescription"),
        frame.findChild<QPushButton *>("pushButton")};
    Widgets *ui = &w;
    // findChild gives null for a name or type that does not match, so this has to stop the test
    // before the pointers are used.
    ASSERT_TRUE(ui->lineEdit_projectType && ui->lineEdit_createAbout && ui->lineEdit_lastEditAbout
                && ui->textEdit_projDescription && ui->pushButton);
    EXPECT_EQ(ui->lineEdit_projectType->text(), QStringLiteral("Normal Project"));
    EXPECT_EQ(ui->lineEdit_createAbout->text(), manager->createInfo());
    // A copy taken before the later save, so the field can be compared with the text it showed at
    // the start.
    const QString lastEdit = manager->editInfo(); // the new project's first save
    EXPECT_EQ(ui->lineEdit_lastEditAbout->text(), lastEdit);
    EXPECT_EQ(ui->textEdit_projDescription->toPlainText(), QStringLiteral("<b>pump</b> & valve"));
    EXPECT_FALSE(ui->textEdit_projDescription->isEnabled());

    ui->pushButton->click();
    EXPECT_EQ(ui->pushButton->text(), QStringLiteral("End editting"));
    EXPECT_TRUE(ui->textEdit_projDescription->isEnabled());
    // Setting the text emits the change signal, which is enough to store it; the button only
    // switches the editing state.
    ui->textEdit_projDescription->setPlainText(QStringLiteral("typed"));
    EXPECT_EQ(manager->projectDescription(), QStringLiteral("typed")); // kept without "End editting"
    ASSERT_TRUE(manager->saveProject());
    EXPECT_EQ(ui->lineEdit_lastEditAbout->text(), lastEdit); // read once
    ui->pushButton->click();
    EXPECT_EQ(ui->pushButton->text(), QStringLiteral("Edit description"));
    EXPECT_FALSE(ui->textEdit_projDescription->isEnabled());
}

TEST(PropertiesTableViewModel, FourColumnsWithTheClassTitleAndDescriptionTips)
{
    PropertiesTableViewModel model({}, QStringLiteral("Input/Output"));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 4);
    QStringList headers;
    // Asks for five headers of four columns, to cover the section just past the end.
    for (int i = 0; i < 5; ++i)
        headers << model.headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Name", "Input/Output", "DataType", "Describe", ""}));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    // The four texts fill the columns in order, so column 2 shows "BOOL" and column 3 has "start"
    // as its tip.
    model.setProperties({{"IN", "Input", "BOOL", "start"}});
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("BOOL"));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::ToolTipRole).toString(), QStringLiteral("start"));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    PouInterfaceStore catalogue;
    // An unknown block name yields a description with no inputs instead of failing.
    EXPECT_EQ(PropertiesInfo(catalogue).blockDescription(QStringLiteral("NoSuchBlock")).inputs.size(), 0);
}
