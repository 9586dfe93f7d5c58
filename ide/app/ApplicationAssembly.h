// The IDE as the program starts it: prompts, factories, the resource object and
// the workbench, the main window with its menus and the process control, the
// ladder and CFC body factories, and the order in which they are ended. The program and its
// scenario tests build the application through this one class.
#pragma once

#include <QString>

#include <memory>

class BodyManagerFactory;
class CfcBodyManagerFactory;
class DialogPlacement;
class LdBodyManagerFactory;
class MainProcessControl;
class MainWindow;
class ProjectLiveValues;
class PublicResource;
class QApplication;
class ShellEditorHost;
class UserPrompts;
class Workbench;

class ApplicationAssembly
{
public:
    // programDir: the program folder the resource object reads; the running program's when empty.
    // prompts: what the IDE asks of its user; the dialogs of the running program when none.
    explicit ApplicationAssembly(const QString &programDir = QString(), UserPrompts *prompts = nullptr);
    // The application object as the program runs in it: the toolkit's settings before it is
    // made, its names and font after. main() and every test program that starts the IDE make
    // it here, so that they lay out what users see.
    static std::unique_ptr<QApplication> makeApplication(int &argc, char **argv);
    ~ApplicationAssembly();
    ApplicationAssembly(const ApplicationAssembly &) = delete;
    ApplicationAssembly &operator=(const ApplicationAssembly &) = delete;

    MainWindow *window() const { return m_window.get(); }
    UserPrompts &prompts() const { return *m_prompts; }
    // What the pages and projects share: the program folder, catalogues, output, watch window and link.
    Workbench &workbench() const { return *m_workbench; }
    MainProcessControl *control() const { return m_control.get(); }
    // What opens the bodies of the project's POUs in their editors.
    BodyManagerFactory *bodyFactory() const;
    // A project file named on the command line: its clean absolute path goes into the recent list.
    void openFromCommandLine(const QString &path);

private:
    // The toolkit's settings the program runs with: before the application object is made.
    static void prepareToolkit();
    // No GL driver loaded for a window system that would offer one (part of prepareToolkit).
    static void leaveOpenGlOut();
    // Its names and font: once the application object is there.
    static void setUpApplication();

    std::unique_ptr<UserPrompts> m_ownPrompts;
    UserPrompts *m_prompts = nullptr;
    // Every dialog fits the screen and opens over its window, to the last one.
    std::unique_ptr<DialogPlacement> m_dialogPlacement;
    std::unique_ptr<PublicResource> m_resource;
    std::unique_ptr<Workbench> m_workbench;
    std::unique_ptr<LdBodyManagerFactory> m_ladderBodies;
    // What the editors ask of the page and the project, and the live values they show.
    std::unique_ptr<ShellEditorHost> m_editorHost;
    std::unique_ptr<ProjectLiveValues> m_liveValues;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<MainProcessControl> m_control;
    std::unique_ptr<CfcBodyManagerFactory> m_cfcBodies;
};
