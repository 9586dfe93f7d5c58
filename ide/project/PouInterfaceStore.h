// The catalogue of every callable block: standard functions, library blocks and
// the project's own functions and function blocks.
#pragma once

#include <QHash>
#include <QMap>
#include <QSharedPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include "BlockDefineAdapter.h"
#include "BlockDescription.h"
#include "LibraryRecords.h"

class PlcFc;
class PlcFb;

class PouInterfaceStore
{
public:
    PouInterfaceStore() = default;
    PouInterfaceStore(const PouInterfaceStore &) = delete;
    PouInterfaceStore &operator=(const PouInterfaceStore &) = delete;

    void addStandardFunctions(const QList<IECStandardFuncPara> &records);
    void addLibraryBlocks(const QList<FuncBlockPara> &records, bool isUserLibrary);
    bool registerFunction(const PlcFc *pou);
    bool registerFunctionBlock(const PlcFb *pou);
    // A project POU that hid a library block gives it back.
    void removeBlock(const QString &name);
    // Library entries go; a project POU of the same name stays.
    void removeLibraryBlocks(const QList<FuncBlockPara> &records);
    void clear();

    bool contains(const QString &name) const { return m_descriptions.contains(name); }
    qint32 blockKind(const QString &name) const;
    BlockDescription blockDescription(const QString &name) const;
    BlockDefineAdapter *ldDefineAdapter(const QString &name) const { return m_ldAdapters.value(name); }
    QString pinToolTip(const QString &block, const QString &pin) const;
    QString pinType(const QString &block, const QString &pin) const;
    QStringList blockNames() const { return m_orderedDescriptions.keys(); }
    QStringList functionBlockNames() const;

private:
    void registerDescription(const BlockDescription &description);

    QHash<QString, BlockDescription> m_descriptions;
    QMap<QString, QSharedPointer<BlockDescription>> m_orderedDescriptions;
    QHash<QString, BlockDefineAdapter *> m_ldAdapters;
    QMap<QString, BlockDefineAdapter *> m_ownedLdAdapters;
    // Library and standard blocks hidden by a project POU of the same name.
    QHash<QString, BlockDescription> m_shadowed;
    std::vector<std::unique_ptr<BlockDefineAdapter>> m_allAdapters;
};
