// The library pane of the programming page: the standard functions and
// libraries, the linked user libraries with their copies in the project, the
// favourites and the pane's buttons. The page owns it; the widgets are the page's.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include "project/BlockLibraries.h"
#include "project/LibraryRecords.h"
#include "tree/library/UserLibraryLinks.h"

namespace Ui {
class ProgrammingMainWindow;
}
class PouInterfaceStore;
class QDomElement;
class UserPrompts;
class Workbench;

class ProgrammingLibraryPane : public QObject, public UserLibraryLinks
{
    Q_OBJECT
public:
    // ui: the page's form, whose library dock this fills. prompts and workbench outlive the pane.
    ProgrammingLibraryPane(Ui::ProgrammingMainWindow &ui, UserPrompts &prompts, Workbench &workbench,
                           QObject *parent = nullptr);

    // The block catalogue of the process: the linked libraries go into it; it outlives the page.
    void setBlockStore(PouInterfaceStore *store);

    QList<IECStandardFuncPara> getStandardFunctionTable() const { return m_standardFunctions; }
    QList<BlockLibrary> standardLibraries() const { return m_standardLibraries; }
    // Name and blocks of each linked user library, in link order.
    QList<BlockLibrary> userLibraryBlocks() const;
    void registerUserLibraryBlocks();
    int userLibraryCount() const override { return m_userLibraries.size(); }
    QString userLibraryName(int index) const override;
    QString userLibraryPath(int index) const override;
    // True when the library was linked. Its copy never takes the file of another link.
    bool addUserLibrary(const QString &name, const QString &sourcePath) override;
    // The copy is deleted unless refreshOnly is set or another link still names it.
    void removeUserLibrary(int index, bool refreshOnly) override;
    // Copies the POUs of every readable linked library, marked, into "pous";
    // an unreadable one is warned about and skipped.
    void writeUserLibraryPous(QDomElement pous);
    bool loadUserLibrary(const QString &name, const QString &path, bool ask, const QString &recordedPath = QString());
    void loadUserLibraries();
    // Where linked libraries are kept: below the writable application-data folder.
    static QString userLibraryBase();
    static QString userLibraryFolder();

public slots:
    // The pane's buttons: the link manager, the refresh of every link, the
    // favourites shown instead of the tree, a new favourites folder.
    void openManager();
    void refresh();
    void showFavorites(int state);
    void newFavoritesFolder();

private:
    void loadStandardLibraries();
    // The files of every link but that one, listed or recorded in the settings, as clean paths.
    QStringList linkedFiles(int exceptIndex) const;

    struct UserLibrary
    {
        QString name;
        QString path;
    };

    const QString m_userLibFolder = QStringLiteral("/cfg/UserLib/");
    Ui::ProgrammingMainWindow &ui;
    UserPrompts &m_prompts;
    Workbench &m_workbench;
    PouInterfaceStore *m_blockStore = nullptr;
    QList<IECStandardFuncPara> m_standardFunctions;
    QList<BlockLibrary> m_standardLibraries;
    QList<UserLibrary> m_userLibraries;
    QList<QList<FuncBlockPara>> m_userLibraryBlocks;
};
