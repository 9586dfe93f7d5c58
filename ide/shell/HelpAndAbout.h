// The Help menu's two entries: the user manual of the program folder, opened by
// the desktop, and the about window with the versions that work together.
#pragma once

#include "foundation/UserPrompts.h"

#include <QObject>
#include <QString>

class MainWindow;
class UserPrompts;
class VersionInfoAbout;

class HelpAndAbout : public QObject
{
    Q_OBJECT
public:
    explicit HelpAndAbout(QObject *parent = nullptr);

    // Makes the about window on the version table of the program folder and follows the
    // window's help and about entries; prompts outlive this object.
    void init(MainWindow *mainWindow, UserPrompts &prompts, const QString &programDir);
    // The window is gone; the about window goes while the application object still lives.
    void shutdown();
    VersionInfoAbout *versionInfo() const { return m_about; }
    // The first manual in that folder, empty when it holds none.
    static QString findHelpManualPdf(const QString &folder);

public slots:
    void helpAbout();
    void showAboutInfo();

private:
    MainWindow *m_mainWindow = nullptr;
    UserPrompts &prompts() const { return handedPrompts(m_prompts, "The help menu"); }
    UserPrompts *m_prompts = nullptr;
    VersionInfoAbout *m_about = nullptr;
};
