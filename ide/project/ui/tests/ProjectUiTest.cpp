/*
 * Drives the new-POU dialog from code, with no user: entries are set, the dialog is accepted or
 * rejected, and the answers are read back. A custom main sets up Qt before the tests run.
 */
#include "project/ui/NewPouDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStandardPaths>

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
    // The blanks around " Pump " come back untrimmed. After a rejection the typed name and the LD
    // choice are dropped, so the language reads 1 although ld was true.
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

TEST(NewPouDialog, FormStartsWithCfcAndAnEmptyName)
{
    NewPouDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New POU"));
    EXPECT_EQ(dialog.size(), QSize(400, 154));
    auto *cfc = dialog.findChild<QAbstractButton *>(QStringLiteral("cfcRadioButton"));
    auto *ld = dialog.findChild<QAbstractButton *>(QStringLiteral("ldRadioButton"));
    ASSERT_TRUE(cfc && ld);
    EXPECT_TRUE(cfc->isChecked());
    ld->setChecked(true);
    EXPECT_FALSE(cfc->isChecked()); // one exclusive group
}

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    // Must be set before QApplication is constructed, because the platform plugin is chosen there;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
