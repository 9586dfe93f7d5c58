// The one place that turns instruction names into contacts and coils.
#pragma once

#include <QDomElement>
#include <QString>

class LdBasicBlock;
class LdManager;

class LdElementFactory
{
public:
    explicit LdElementFactory(LdManager *manager = nullptr) : m_manager(manager) { }
    // None for an instruction that is neither built in nor in the contact catalogue.
    LdBasicBlock *create(const QString &instruction, int localId) const;
    // The id is used up even when no element results.
    LdBasicBlock *createWithNewId(const QString &instruction) const;
    LdBasicBlock *createFromXml(const QDomElement &record) const;

private:
    LdManager *m_manager;
};
