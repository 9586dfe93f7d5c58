// A road on its own copy of the Blinker template: the project copied into a
// folder of the test's, opened as the IDE opens a project named on its command
// line, and closed without saving after the test; and the files a road reads
// back from that folder.
#pragma once

#include "AssembledApp.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace road {

// The file's bytes; none when it cannot be read.
QByteArray fileBytes(const QString &path);
// The same as UTF-8 text.
QString fileText(const QString &path);
// The open project switched to that controller model as "Switch device type" does it, when it is of another.
void switchModel(const QString &model);

class TemplateRoad : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The copy opened (again); the page of the window that tab index shows, by a click on its tab.
    void openProject();
    void showPage(int tab);

    QTemporaryDir dir;
    QString projectFile;
};

} // namespace road
