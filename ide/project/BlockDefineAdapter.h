// The block declaration that a ladder block element keeps. It refers to its
// catalogue entry, sees later replacements of it, and stays valid after the
// entry was removed: the catalogue keeps every adapter it made for its own life.
#pragma once

#include <QSharedPointer>

#include "BlockDescription.h"

class BlockDefineAdapter
{
public:
    explicit BlockDefineAdapter(QSharedPointer<BlockDescription> entry) : m_entry(std::move(entry)) { }
    virtual ~BlockDefineAdapter() = default;
    virtual bool isFunctionBlock() const = 0;
    const BlockDescription &description() const { return *m_entry; }
    QSharedPointer<BlockDescription> entry() const { return m_entry; }

private:
    QSharedPointer<BlockDescription> m_entry;
};

class LdFcDefineAdapter : public BlockDefineAdapter
{
public:
    using BlockDefineAdapter::BlockDefineAdapter;
    bool isFunctionBlock() const override { return false; }
};

class LdFbDefineAdapter : public BlockDefineAdapter
{
public:
    using BlockDefineAdapter::BlockDefineAdapter;
    bool isFunctionBlock() const override { return true; }
};
