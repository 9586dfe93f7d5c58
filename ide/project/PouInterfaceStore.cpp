/*
 * Keeps callable blocks by name, with a description for queries and a shared copy behind each
 * ladder adapter. Every way in ends in registerDescription, which updates these maps together, and
 * removeBlock takes a name out of them again. When a project POU takes the name of a library
 * block, the library description is set aside and registered again once the POU is removed.
 * Adapters are owned by m_allAdapters, which neither removeBlock nor clear empties, so a pointer
 * from ldDefineAdapter stays valid as long as the store.
 */
#include "PouInterfaceStore.h"

#include "plc_pou.h"

void PouInterfaceStore::registerDescription(const BlockDescription &d)
{
    const auto existing = m_descriptions.constFind(d.name);
    if (existing != m_descriptions.constEnd()) {
        // If a library "Ramp" is followed by a project "Ramp", the library one is set aside.
        // Registering the project one again keeps it, because the entry found is then a project
        // POU already. This must precede the insert below, which overwrites the entry that
        // existing points to.
        if (d.isProjectPou() && !existing->isProjectPou())
            m_shadowed.insert(d.name, *existing);
        else if (!d.isProjectPou())
            m_shadowed.remove(d.name);
    }
    m_descriptions.insert(d.name, d);

    BlockDefineAdapter *adapter = m_ldAdapters.value(d.name);
    QSharedPointer<BlockDescription> entry = m_orderedDescriptions.value(d.name);
    // For an unchanged kind the shared entry is overwritten in place and the adapter stays. A
    // change between function and function block needs the other adapter class, so a new entry and
    // adapter take over the name.
    if (entry && adapter && adapter->isFunctionBlock() == d.isFunctionBlock) {
        *entry = d; // earlier block elements see the new description
        return;
    }
    entry = QSharedPointer<BlockDescription>::create(d);
    m_orderedDescriptions.insert(d.name, entry);
    std::unique_ptr<BlockDefineAdapter> made;
    if (d.isFunctionBlock)
        made = std::make_unique<LdFbDefineAdapter>(entry);
    else
        made = std::make_unique<LdFcDefineAdapter>(entry);
    m_ldAdapters.insert(d.name, made.get());
    m_ownedLdAdapters.insert(d.name, made.get());
    // The maps hold raw pointers taken before this move. They stay valid when the vector grows,
    // since only the owning pointers are moved.
    m_allAdapters.push_back(std::move(made));
}

void PouInterfaceStore::addStandardFunctions(const QList<IECStandardFuncPara> &records)
{
    for (const IECStandardFuncPara &r : records)
        registerDescription(BlockDescription::fromStandardFunction(r));
}

void PouInterfaceStore::addLibraryBlocks(const QList<FuncBlockPara> &records, bool isUserLibrary)
{
    for (const FuncBlockPara &r : records) {
        BlockDescription d = BlockDescription::fromLibraryBlock(r);
        d.isUserLibrary = isUserLibrary;
        registerDescription(d);
    }
}

bool PouInterfaceStore::registerFunction(const PlcFc *pou)
{
    registerDescription(BlockDescription::fromFunction(*pou));
    return true;
}

bool PouInterfaceStore::registerFunctionBlock(const PlcFb *pou)
{
    registerDescription(BlockDescription::fromFunctionBlock(*pou));
    return true;
}

void PouInterfaceStore::removeBlock(const QString &name)
{
    // Read first, because the description is gone after the removals below.
    const bool wasProjectPou = m_descriptions.value(name).isProjectPou();
    m_orderedDescriptions.remove(name);
    m_descriptions.remove(name);
    m_ldAdapters.remove(name);
    m_ownedLdAdapters.remove(name);
    const auto hidden = m_shadowed.find(name);
    if (hidden == m_shadowed.end())
        return;
    // Copied out before the erase ends its life. By now the maps have lost the name, so
    // registering it makes a new entry and adapter.
    const BlockDescription restored = hidden.value();
    m_shadowed.erase(hidden);
    if (wasProjectPou)
        registerDescription(restored);
}

void PouInterfaceStore::removeLibraryBlocks(const QList<FuncBlockPara> &records)
{
    for (const FuncBlockPara &r : records) {
        // The set-aside copy goes even when a project POU holds the name, or removing that POU
        // later would bring back a block of an unloaded library.
        m_shadowed.remove(r.name);
        const auto it = m_descriptions.constFind(r.name);
        if (it != m_descriptions.constEnd() && !it->isProjectPou())
            removeBlock(r.name);
    }
}

void PouInterfaceStore::clear()
{
    m_descriptions.clear();
    m_orderedDescriptions.clear();
    m_ldAdapters.clear();
    m_ownedLdAdapters.clear();
    m_shadowed.clear();
}

// An unknown name is no error here or in the queries below: value gives a default-made
// description. Use contains to tell the difference.
qint32 PouInterfaceStore::blockKind(const QString &name) const { return m_descriptions.value(name).kind; }

BlockDescription PouInterfaceStore::blockDescription(const QString &name) const { return m_descriptions.value(name); }

QString PouInterfaceStore::pinToolTip(const QString &block, const QString &pin) const
{
    return m_descriptions.value(block).pinToolTip(pin);
}

QString PouInterfaceStore::pinType(const QString &block, const QString &pin) const
{
    return m_descriptions.value(block).pinType(pin);
}

QStringList PouInterfaceStore::functionBlockNames() const
{
    QStringList names;
    // The QMap is walked in key order, so the names come out sorted.
    for (auto it = m_orderedDescriptions.constBegin(); it != m_orderedDescriptions.constEnd(); ++it) {
        if ((*it)->isFunctionBlock)
            names << it.key();
    }
    return names;
}
