// The block declaration that a ladder block element keeps. It refers to its
// catalogue entry, sees later replacements of it, and stays valid after the
// entry was removed: the catalogue keeps every adapter it made for its own life.
#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QStringList>

#include <memory>
#include <vector>

#include "BlockDescription.h"
#include "IBlockDeclare.h"

class BlockDefineAdapter
{
public:
    explicit BlockDefineAdapter(QSharedPointer<BlockDescription> entry) : m_entry(std::move(entry)) { }
    virtual ~BlockDefineAdapter() = default;
    virtual bool isFunctionBlock() const = 0;
    const BlockDescription &description() const { return *m_entry; }
    QSharedPointer<BlockDescription> entry() const { return m_entry; }

protected:
    // The pin records of the entry as it stands now; rebuilt when the entry changed.
    void ensurePins(bool function) const;
    QList<const PinDeclaration *> pinList() const;
    const PinDeclaration *pinNamed(const QString &name) const { return m_pinsByName.value(name); }
    const PinDeclaration *firstPin() const { return m_pins.empty() ? nullptr : m_pins.front().get(); }

private:
    QSharedPointer<BlockDescription> m_entry;
    mutable QStringList m_builtFrom;
    mutable std::vector<std::unique_ptr<PinDeclaration>> m_pins;
    mutable QMap<QString, const PinDeclaration *> m_pinsByName;
};

class LdFcDefineAdapter : public BlockDefineAdapter, public IFcBlockDeclare
{
public:
    using BlockDefineAdapter::BlockDefineAdapter;
    bool isFunctionBlock() const override { return false; }
    QString blockName() const override { return description().name; }
    QString blockComment() const override { return description().comment(); }
    const PinDeclaration *findPin(const QString &name) const override;
    QList<const PinDeclaration *> pins() const override;
    const PinDeclaration *returnPin() const override;
};

class LdFbDefineAdapter : public BlockDefineAdapter, public IFbBlockDeclare
{
public:
    using BlockDefineAdapter::BlockDefineAdapter;
    bool isFunctionBlock() const override { return true; }
    QString blockName() const override { return description().name; }
    QString blockComment() const override { return description().comment(); }
    const PinDeclaration *findPin(const QString &name) const override;
    QList<const PinDeclaration *> pins() const override;
    const BlockDescription &blockDescription() const override { return description(); }
};
