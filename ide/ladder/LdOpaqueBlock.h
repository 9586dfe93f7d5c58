#pragma once

#include <QDomDocument>
#include <QDomElement>

#include "LdBasicBlock.h"

// A contact or coil record whose instruction nobody knows: kept as read, links
// and attributes unchanged, so that a save writes it back.
class LdOpaqueBlock : public LdBasicBlock
{
public:
    LdOpaqueBlock(int localId, const QDomElement &record);
    QString instructionName() const override { return m_record.attribute(QStringLiteral("instructName")); }
    bool isOpaque() const override { return true; }
    int elementType() const override { return m_isCoil ? Coil : Contact; }
    int blockKind() const override { return m_isCoil ? CoilKind : ContactKind; }
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    bool conducts() const override { return false; }
    void saveXml(QDomElement &parent) const override;
    LdBlockElement *clone() const override;

protected:
    QString recordTag() const override { return m_record.tagName(); }

private:
    QDomDocument m_document;
    QDomElement m_record;
    bool m_isCoil;
};
