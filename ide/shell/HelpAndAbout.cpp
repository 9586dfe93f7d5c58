/*
 * Connects the help and about entries of the main window to opening a PDF manual and to a single
 * about window that is shown again and again. init() must come before either entry can work, as it
 * hands over the prompts and makes the window; shutdown() ends the use of both windows.
 */
#include "HelpAndAbout.h"

#include "MainWindow.h"
#include "VersionInfoAbout.h"
#include "foundation/UserPrompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

HelpAndAbout::HelpAndAbout(QObject *parent) : QObject(parent) { }

void HelpAndAbout::init(MainWindow *mainWindow, UserPrompts &prompts, const QString &programDir)
{
    m_mainWindow = mainWindow;
    m_prompts = &prompts;
    // Made without a parent, so this object has to delete it in shutdown(). An about window that
    // already exists is kept.
    if (!m_about)
        m_about = new VersionInfoAbout(nullptr, VersionTable::defaultFile(programDir));
    connect(mainWindow->helpEntry(), &QAction::triggered, this, &HelpAndAbout::helpAbout);
    connect(mainWindow->aboutEntry(), &QAction::triggered, this, &HelpAndAbout::showAboutInfo);
}

void HelpAndAbout::shutdown()
{
    m_mainWindow = nullptr;
    delete m_about;
    // The null pointer makes a later showAboutInfo() return at once.
    m_about = nullptr;
}

QString HelpAndAbout::findHelpManualPdf(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return QString();
    // Unsorted, so with several PDFs in the folder the file system decides which one is opened.
    const QStringList pdfs = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Unsorted);
    return pdfs.isEmpty() ? QString() : folder + QLatin1Char('/') + pdfs.first();
}

void HelpAndAbout::helpAbout()
{
    // The program folder is read-only: a missing manual folder is not created.
    const QString path =
        findHelpManualPdf(QCoreApplication::applicationDirPath() + QStringLiteral("/cfg/HelpManual/Norvalt"));
    if (!path.isEmpty() && QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    else
        prompts().warning(nullptr, QStringLiteral("Warning"), tr("No help information available!"));
}

void HelpAndAbout::showAboutInfo()
{
    // A window already on screen is left where the user put it.
    if (!m_about || m_about->isVisible())
        return;
    m_about->show();
    // Over the main window's middle, wherever that window stands; placed once
    // shown, when its size is final.
    if (m_mainWindow) {
        // Frame sizes include the title bar, as move() expects. For a main window of 1000 by 800
        // at (0, 0) the centre is (499, 399), and an about window of 400 by 300 goes to (300,
        // 250).
        QRect frame = m_about->frameGeometry();
        frame.moveCenter(m_mainWindow->frameGeometry().center());
        m_about->move(frame.topLeft());
    }
}
