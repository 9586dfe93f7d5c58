/*
 * Maps an instruction name to a new contact or coil, from the four built-in names first and then
 * from the catalogue. The other two creators go through create() and differ in where the id comes
 * from and whether saved texts are restored. A returned element belongs to the caller, and null
 * means the name is unknown.
 */
#include "LdElementFactory.h"

#include "LdContactDefineManager.h"
#include "LdGenaricBlocks.h"
#include "LdManager.h"
#include "LdCoilBaseBlock.h"
#include "LdContactBaseBlock.h"

LdBasicBlock *LdElementFactory::create(const QString &instruction, int localId) const
{
    if (instruction == QLatin1String("-||-"))
        return new LdOpenContactBlock(localId);
    if (instruction == QLatin1String("-|/|-"))
        return new LdCloseContactBlock(localId);
    if (instruction == QLatin1String("-()-"))
        return new LdOpenCoilBlock(localId);
    if (instruction == QLatin1String("-(/)-"))
        return new LdCloseCoilBlock(localId);
    // Reached only for names not matched above, so a catalogue entry named "-||-" would not
    // replace the built-in contact.
    const LdContactDefine *define = LdContactDefineManager::instance()->findDefine(instruction);
    if (!define)
        return nullptr;
    if (define->kind == LdContactDefine::ContactKind)
        return new LdGenaricContactBlock(localId, *define);
    if (define->kind == LdContactDefine::CoilKind)
        return new LdGenaricCoilBlock(localId, *define);
    return nullptr;
}

LdBasicBlock *LdElementFactory::createWithNewId(const QString &instruction) const
{
    // Without a manager the id is 0, so such elements do not have distinct ids.
    const int id = m_manager ? m_manager->nextLocalId() : 0;
    return create(instruction, id);
}

LdBasicBlock *LdElementFactory::createFromXml(const QDomElement &record) const
{
    // A missing or non-numeric localId reads as 0.
    LdBasicBlock *e = create(record.attribute(QStringLiteral("instructName")),
                             record.attribute(QStringLiteral("localId")).toInt());
    if (!e)
        return nullptr;
    // The constructor has already decided which operands exist, and only those are restored. A
    // missing dataType attribute replaces the preset type with an empty one.
    if (e->hasDataType())
        e->setDataTypeQuietly(record.attribute(QStringLiteral("dataType")));
    if (e->upperEditor())
        e->setUpperText(record.attribute(QStringLiteral("variable_1")));
    if (e->lowerEditor())
        e->setLowerText(record.attribute(QStringLiteral("variable_2")));
    return e;
}
