// A road on its own copy of the Blinker template: the project copied into a
// folder of the test's, opened as the IDE opens a project named on its command
// line, and closed without saving after the test; and the files a road reads
// back from that folder; the same copy made a project of another model.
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
// The Blinker template copied into the folder (made when missing) as a project of the model whose project file
// lists no files, with that "display.xml" when one is given; the project file's path, empty when it could not be made.
QString templateProjectOf(const QString &folder, const QString &model, const QByteArray &display = QByteArray());

// Closes the open project without saving when it goes out of scope: declared after a test's folder, the project
// is closed before the folder is removed, also when an assertion ends the test early.
struct ClosedAtEnd
{
    ClosedAtEnd() = default;
    ClosedAtEnd(const ClosedAtEnd &) = delete;
    ClosedAtEnd &operator=(const ClosedAtEnd &) = delete;
    ~ClosedAtEnd();
};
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
