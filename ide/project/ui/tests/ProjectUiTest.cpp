#include "NewPouDialog.h"
#include "ProjectManager.h"
#include "Project.h"
#include "PouInterfaceStore.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(NewPouDialog, AnswersAsTypedAndCancelKeepsTheDefaults)
{
    struct Case
    {
        const char *name;
        bool ld;
        bool accept;
        const char *expectedName;
        int expectedLanguage;
    };
    for (const Case &c : {Case{"", false, true, "", 1}, Case{" Pump ", true, true, " Pump ", 2},
                          Case{"Typed", true, false, "", 1}}) {
        NewPouDialog dialog;
        dialog.setEntries(QString::fromLatin1(c.name), c.ld);
        if (c.accept)
            dialog.accept();
        else
            dialog.reject();
        EXPECT_EQ(dialog.pouName(), QString::fromLatin1(c.expectedName));
        EXPECT_EQ(dialog.language(), c.expectedLanguage);
    }
}

TEST(ProjectManager, CreateSaveAndOpenKeepTheGeneralProperties)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/P.vantrelprj");
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("project"));
    doc.appendChild(root);
    QDomElement props = doc.createElement(QStringLiteral("prjProperties"));
    root.appendChild(props);
    PouInterfaceStore store;
    ProjectManager manager(&store);
    ASSERT_TRUE(manager.createProject(path, props));
    EXPECT_TRUE(props.firstChildElement("generalProperties").firstChildElement("editInfo").text().isEmpty());
    manager.project()->addCfcProgram(QStringLiteral("Extra"));
    ASSERT_TRUE(manager.saveProject());
    EXPECT_TRUE(props.firstChildElement("generalProperties").firstChildElement("editInfo").text().startsWith(
        "NorvaltPLC Studio V1.14("));

    ProjectManager reopened(&store);
    QString password;
    ASSERT_TRUE(reopened.openProject(path, password, props));
    EXPECT_NE(reopened.project()->findPou(QStringLiteral("Extra")), nullptr);

    manager.setPassword(QStringLiteral("pw"));
    ASSERT_TRUE(manager.saveProject());
    QFile plc(dir.path() + QStringLiteral("/plc.xml"));
    ASSERT_TRUE(plc.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plc.read(4) == "ENC1");
    plc.close();
    manager.setSavingForBuild(true);
    ASSERT_TRUE(manager.saveProject());
    ASSERT_TRUE(plc.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plc.read(5) == "<?xml" || !plc.readAll().startsWith("ENC1"));
}

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
