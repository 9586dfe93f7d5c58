// A function call.
#pragma once

#include <QDomElement>

#include "LdFcFBElementBase.h"

class IFcBlockDeclare;

class LdFcElement : public LdFcFBElementBase
{
public:
    using LdFcFBElementBase::LdFcFBElementBase;
    static LdFcElement *create(int localId, IFcBlockDeclare *declaration, int enSupport, bool withEn);
    // None when the record cannot stand in a rung (see LdNetwork).
    static LdFcElement *createFromXml(const QDomElement &record);
    // As this is not FbCall and the base's empty measuredTitle() stays in force, updateWidth()
    // measures just the function name and the pin labels.
    int elementType() const override { return FcCall; }
    int parallelKind() const override { return FcKind; }
    int headerHeight() const override { return 40; }
    void saveXml(QDomElement &parent) const override;
    LdFcFBElementBase *clone() const override;
    bool isCanIncreasePin() const { return m_isCanIncreasePin; }
    int extendPinStartIndex() const { return m_extendPinStartIndex; }
    int increasePinCount() const { return m_increasePinCount; }

private:
    // These three have getters but no setters, so code that builds or loads a call must set them
    // from inside the class. Until then the call counts as having no extendable pins.
    bool m_isCanIncreasePin = false;
    int m_extendPinStartIndex = 0;
    int m_increasePinCount = 0;
};
