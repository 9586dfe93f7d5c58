/*
 * Fills the library and favourites trees and links user libraries into them, the block catalogue
 * and the settings. The link state is two parallel lists, one with names and paths and one with
 * blocks, that must grow and shrink together. Linking goes through loadUserLibrary, which checks
 * the blocks before it changes anything; addUserLibrary puts the copying and the settings record
 * around it, and loadUserLibraries replays the recorded links at start and on refresh. Links made
 * before setBlockStore reach the catalogue when it is called.
 */
#include "ProgrammingLibraryPane.h"

#include "foundation/FileWrite.h"

#include "foundation/AppSettings.h"
#include "tree/library/LibraryFavoriteTree.h"
#include "tree/library/ManagerLibraryDialog.h"
#include "tree/library/LibraryTree.h"
#include "project/PouInterfaceStore.h"
#include "project/PouLibraryReader.h"
#include "compile/Workbench.h"
#include "foundation/PublicResource.h"
#include "foundation/UserPrompts.h"
#include "project/UserLibraryPous.h"
#include "foundation/Utils.h"
#include "ui_ProgrammingMainWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>

ProgrammingLibraryPane::ProgrammingLibraryPane(Ui::ProgrammingMainWindow &form, UserPrompts &prompts,
                                               Workbench &workbench, QObject *parent)
    : QObject(parent), ui(form), m_prompts(prompts), m_workbench(workbench)
{
    // The library pane asks and warns through the page's prompts.
    ui.treeView->setPrompts(&m_prompts);
    ui.treeView_Favorites->setPrompts(&m_prompts);
    m_standardFunctions = BlockLibraries::loadStandardFunctions(m_workbench.resource().programDir());
    loadStandardLibraries();

    // The tree file is loaded before the blocks are added further down, because it decides which
    // of them get a place.
    ui.treeView->loadLibraryTree(m_workbench.resource().programDir()
                                 + QStringLiteral("/cfg/customLibTree/customLibTree.xml"));
    ui.treeView_Favorites->loadFavorites();
    ui.treeView_Favorites->followLibrary(ui.treeView->libraryModel());
    connect(ui.treeView, &LibraryTree::loadFavoritesTree, ui.treeView_Favorites, &LibraryFavoriteTree::loadOpen);
    connect(ui.treeView, &LibraryTree::addToFavorites, ui.treeView_Favorites,
            &LibraryFavoriteTree::loadAddFavoriteItem);
    ui.scrollArea_2->hide();
    ui.treeView->loadStandardFunctions(m_standardFunctions);
    // Only what the tree file places is offered, here and in the block catalogue.
    for (BlockLibrary &library : m_standardLibraries)
        ui.treeView->addBlockItems(library.second);
    ui.treeView_Favorites->saveFavorites();

    connect(ui.pushButton_manager, &QPushButton::clicked, this, &ProgrammingLibraryPane::openManager);
    connect(ui.pushButton_refersh, &QPushButton::clicked, this, &ProgrammingLibraryPane::refresh);
    connect(ui.checkBox, &QCheckBox::stateChanged, this, &ProgrammingLibraryPane::showFavorites);
    connect(ui.pushButton, &QPushButton::clicked, this, &ProgrammingLibraryPane::newFavoritesFolder);
}

QString ProgrammingLibraryPane::userLibraryBase() { return appDataDir(); }

QString ProgrammingLibraryPane::userLibraryFolder() { return userLibraryBase() + QStringLiteral("/cfg/UserLib/"); }

void ProgrammingLibraryPane::loadStandardLibraries()
{
    // The program folder is never written: a missing folder holds no library.
    m_standardLibraries = BlockLibraries::loadStandardLibraries(m_workbench.resource().programDir());
}

QList<BlockLibrary> ProgrammingLibraryPane::userLibraryBlocks() const
{
    // The same index addresses both lists, so every change to one needs the matching change to the
    // other.
    QList<BlockLibrary> libraries;
    for (int i = 0; i < m_userLibraries.size(); ++i)
        libraries << BlockLibrary(m_userLibraries.at(i).name, m_userLibraryBlocks.at(i));
    return libraries;
}

void ProgrammingLibraryPane::setBlockStore(PouInterfaceStore *store)
{
    m_blockStore = store;
    // The page restores the recorded links while it is built, before it has a catalogue, so their
    // blocks are handed over here.
    registerUserLibraryBlocks();
}

void ProgrammingLibraryPane::registerUserLibraryBlocks()
{
    PouInterfaceStore *store = m_blockStore;
    // Without a catalogue the blocks simply wait in m_userLibraryBlocks.
    if (!store)
        return;
    for (const QList<FuncBlockPara> &blocks : m_userLibraryBlocks)
        store->addLibraryBlocks(blocks, true);
}

QString ProgrammingLibraryPane::userLibraryName(int index) const
{
    // An index outside the list gives an empty string instead of a failed access.
    return index >= 0 && index < m_userLibraries.size() ? m_userLibraries.at(index).name : QString();
}

QString ProgrammingLibraryPane::userLibraryPath(int index) const
{
    return index >= 0 && index < m_userLibraries.size() ? m_userLibraries.at(index).path : QString();
}

// The file read and the file remembered can differ: addUserLibrary reads a part file but passes
// the final target as recordedPath. With an empty recordedPath the link remembers path itself.
bool ProgrammingLibraryPane::loadUserLibrary(const QString &name, const QString &path, bool ask,
                                            const QString &recordedPath)
{
    const QList<FuncBlockPara> blocks = PouLibraryReader::readPouLibrary(path);
    PouInterfaceStore *store = m_blockStore;
    // Before the page has the catalogue (its first links, restored as it is built) a
    // block may only not repeat one of the other links.
    const auto known = [this, store](const QString &blockName) {
        // The catalogue also holds the blocks of the links registered so far, so one lookup
        // replaces the search through the lists.
        if (store)
            return store->contains(blockName);
        for (const QList<FuncBlockPara> &linked : qAsConst(m_userLibraryBlocks))
            for (const FuncBlockPara &b : linked)
                if (b.name == blockName)
                    return true;
        return false;
    };
    // All blocks are checked before the tree, the catalogue or the lists change, so a refusal here
    // leaves nothing to undo.
    for (const FuncBlockPara &block : blocks) {
        if (block.isProgram) {
            m_prompts.warning(nullptr, QStringLiteral("Warning"),
                              tr("Imported libraries must not contain POU types of 'program'."));
            return false;
        }
        if (known(block.name)) {
            m_prompts.warning(nullptr, QStringLiteral("Warning"),
                              tr("The format of the imported Pou library is incorrect or Pou is duplicated."));
            return false;
        }
    }
    // The tree comes first because it can still refuse; the catalogue and the two lists are then
    // untouched.
    if (!ui.treeView->addImportedLibrary(name, blocks, ask))
        return false;
    if (store)
        store->addLibraryBlocks(blocks, true);
    // Both lists are appended in the same step, which keeps their indexes aligned.
    m_userLibraries << UserLibrary{name, recordedPath.isEmpty() ? path : recordedPath};
    m_userLibraryBlocks << blocks;
    return true;
}

namespace {
// A file name in the folder that no link stores, nor its copy while it is read:
// x.poulib, x_1.poulib, ...
QString freeFileName(const QString &folder, const QString &fileName, const QStringList &taken)
{
    // Only the last suffix is split off, so the number goes before it: a.b.poulib gives the base
    // a.b and the suffix .poulib, and the next names are a.b_1.poulib and a.b_2.poulib. A name
    // without a suffix just gets the number at its end.
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = fileName;
    // Only the paths in the list count. They are clean paths, so the candidate is cleaned too
    // before it is compared; a file on disk that no link names does not count as taken.
    auto isTaken = [&](const QString &name) {
        const QString path = QDir::cleanPath(folder + name);
        return taken.contains(path);
    };
    for (int n = 1; isTaken(candidate); ++n)
        candidate = base + QLatin1Char('_') + QString::number(n) + suffix;
    return candidate;
}

bool isLinkName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}
} // namespace

QStringList ProgrammingLibraryPane::linkedFiles(int exceptIndex) const
{
    // Collects from two sources, the links loaded now and those in the settings. A file may appear
    // twice, which does not matter to callers that only ask whether a path is contained.
    QStringList files;
    for (int i = 0; i < m_userLibraries.size(); ++i)
        if (i != exceptIndex)
            files << QDir::cleanPath(m_userLibraries.at(i).path);
    // Settings records have no index, so the excepted link is recognised there by its name. With
    // -1 the name is empty and no loaded link is left out.
    const QString except = exceptIndex >= 0 && exceptIndex < m_userLibraries.size()
                               ? m_userLibraries.at(exceptIndex).name
                               : QString();
    // Links recorded for the next start hold their files too, loaded or not.
    for (const QPair<QString, QString> &link : AppSettings::instance()->getUserImportLibs())
        if (link.first != except)
            files << QDir::cleanPath(userLibraryBase() + link.second);
    return files;
}

bool ProgrammingLibraryPane::addUserLibrary(const QString &name, const QString &sourcePath)
{
    // The name is a key of the settings file, where these separate groups.
    if (!isLinkName(name)) {
        m_prompts.warning(nullptr, QStringLiteral("warning"), tr("Name cannot contain '/' or '\\'!"));
        return false;
    }
    const QString folder = userLibraryFolder();
    QDir().mkpath(folder);
    const QString sourceName = QFileInfo(sourcePath).fileName();
    // A file that already lies in the library folder is linked in place, without a copy. The
    // comparison is on the text of the path, so another spelling of the same place takes the
    // copying way below.
    if (sourcePath == folder + sourceName) {
        if (!loadUserLibrary(name, sourcePath, true))
            return false;
        // The record is relative to the base, such as /cfg/UserLib/x.poulib, and loadUserLibraries
        // puts userLibraryBase() in front again.
        AppSettings::instance()->addUserImportLib(name, m_userLibFolder + sourceName);
        return true;
    }
    const QString fileName = freeFileName(folder, sourceName, linkedFiles(-1));
    const QString target = folder + fileName;
    // The copy is read first; it takes the place of the stored file only once it loaded.
    QFile source(sourcePath);
    FileWrite copy(target);
    // The order of the chain matters: readAll cannot report a failure in its result, so the error
    // state of the source is asked after reading and before the copy is finished.
    const bool copied = source.open(QIODevice::ReadOnly) && copy.open() && copy.write(source.readAll())
                        && source.error() == QFileDevice::NoError && copy.finish();
    // Without a copy the library is still linked from its source, but it gets no settings record.
    if (!copied)
        return loadUserLibrary(name, sourcePath, true);
    // Reads the part file while the link remembers the target. If the library is refused, the
    // function returns before the commit and the stored file is not replaced.
    if (!loadUserLibrary(name, copy.partPath(), true, target))
        return false;
    if (!copy.commit()) {
        // Stays linked from where it was read; nothing is recorded for the next start.
        m_userLibraries.last().path = sourcePath;
        return true;
    }
    AppSettings::instance()->addUserImportLib(name, m_userLibFolder + fileName);
    return true;
}

void ProgrammingLibraryPane::removeUserLibrary(int index, bool refreshOnly)
{
    if (index < 0 || index >= m_userLibraries.size())
        return;
    // Blocks and link are copied out of the lists, since they are still needed while the entries
    // are removed.
    const QList<FuncBlockPara> blocks = m_userLibraryBlocks.at(index);
    QStringList blockNames;
    for (const FuncBlockPara &block : blocks)
        blockNames << block.name;
    const UserLibrary library = m_userLibraries.at(index);
    const QString base = userLibraryBase();
    // Turns the full path back into the form the settings hold: the base is cut off and
    // /cfg/UserLib/x.poulib remains. A path outside the base stays whole.
    const QString relative = library.path.startsWith(base) ? library.path.mid(base.size()) : library.path;
    if (!refreshOnly) {
        AppSettings::instance()->removeUserImportLib(library.name, relative);
        const QString folder = userLibraryFolder();
        const QFileInfo file(library.path);
        // Only a file lying directly in the library folder is deleted, and only if no other link,
        // loaded or recorded, names it. A library linked from elsewhere therefore keeps its source
        // file.
        if (file.absolutePath() == QDir(folder).absolutePath() && file.exists()
            && !linkedFiles(index).contains(QDir::cleanPath(library.path)))
            QFile::remove(library.path);
    }
    ui.treeView->removeLibraryItems(library.name, blockNames);
    m_userLibraries.removeAt(index);
    if (PouInterfaceStore *store = m_blockStore)
        store->removeLibraryBlocks(blocks);
    m_userLibraryBlocks.removeAt(index);
}

void ProgrammingLibraryPane::loadUserLibraries()
{
    AppSettings *settings = AppSettings::instance();
    for (const QPair<QString, QString> &link : settings->getUserImportLibs()) {
        const QString path = userLibraryBase() + link.second;
        if (!QFileInfo::exists(path)) {
            // A record whose file is gone is dropped, so it is not tried again at the next start.
            settings->removeUserImportLib(link.first, link.second);
            continue;
        }
        // The result is not looked at: a library that is refused keeps its record, which is why
        // linkedFiles also reads the settings.
        if (!link.first.isEmpty())
            loadUserLibrary(link.first, path, false);
    }
}

void ProgrammingLibraryPane::refresh()
{
    // Runs from the last index down, because each removal shifts the entries behind it. With
    // refreshOnly set, records and copies stay, and loadUserLibraries can read them again.
    for (int i = m_userLibraries.size() - 1; i >= 0; --i)
        removeUserLibrary(i, true);
    loadUserLibraries();
}

void ProgrammingLibraryPane::writeUserLibraryPous(QDomElement pous)
{
    QStringList paths;
    for (const UserLibrary &library : m_userLibraries)
        paths << library.path;
    // The leading :: selects the free function, which the member of the same name would otherwise
    // hide. It returns the paths it could not read, and each gets its own warning.
    for (const QString &path : ::writeUserLibraryPous(pous, paths))
        m_prompts.warning(nullptr, QStringLiteral("warning!"),
                          tr("The library file could not be read, its POUs are not in the project: ") + path);
}

void ProgrammingLibraryPane::showFavorites(int state)
{
    // Only the two definite states switch the view; a partially checked box changes nothing.
    // Manager and refresh are disabled while the favourites are shown.
    if (state == Qt::Unchecked) {
        ui.treeView->show();
        ui.scrollArea_2->hide();
        ui.pushButton_manager->setEnabled(true);
        ui.pushButton_refersh->setEnabled(true);
        ui.checkBox->setToolTip(tr("Open favorites"));
    } else if (state == Qt::Checked) {
        ui.treeView->hide();
        ui.scrollArea_2->show();
        ui.pushButton_manager->setEnabled(false);
        ui.pushButton_refersh->setEnabled(false);
        ui.checkBox->setToolTip(tr("Close favorites"));
        ui.treeView_Favorites->expandAll();
    }
}

void ProgrammingLibraryPane::newFavoritesFolder() { ui.treeView_Favorites->newFolder(); }

void ProgrammingLibraryPane::openManager()
{
    // The dialog lives on the stack, so it must not be used after exec returns.
    ManagerLibraryDialog dialog(this, m_prompts);
    dialog.setWindowTitle(tr("Manager Library"));
    m_prompts.exec(&dialog);
}
