/*
 * Builds function-block calls from a declaration or from a saved record, and writes them back.
 * Both routes choose between the plain and the logo class first, then fill in the names and pins,
 * and compute the width last, when everything it depends on is in place. Saving stores the pins
 * themselves, so loading needs no declaration.
 */
#include "LdFbElement.h"

#include <QDomDocument>

#include "InputLdPin.h"
#include "LdLogoFbElement.h"
#include "OutputLdPin.h"
#include "project/BlockDescription.h"
#include "project/IBlockDeclare.h"
#include "foundation/Utils.h"

// The declaration is read here and not stored, so a later change to it does not reach this call.
void LdFbElement::setUp(IFbBlockDeclare *declaration, const QString &instanceName, int enSupport, bool withEn)
{
    m_instanceName = instanceName;
    m_funcType = declaration->blockName();
    m_isHaveEn = withEn;
    m_enSupport = enSupport;
    // The EN pins go in before the declared ones; withEn is passed on as well, because the
    // declared pins are set up differently beside them.
    if (withEn)
        addEnPins();
    addDeclaredPins(declaration->pins(), withEn);
    updateWidth();
}

LdFbElement *LdFbElement::create(int localId, IFbBlockDeclare *declaration, const QString &instanceName,
                                 int enSupport, bool withEn)
{
    // Logo blocks have their own class and creator, so callers can use this function for both
    // kinds.
    if (declaration->blockDescription().isLogoFB)
        return LdLogoFbElement::create(localId, declaration, instanceName, enSupport, withEn);
    auto *call = new LdFbElement(localId);
    call->setUp(declaration, instanceName, enSupport, withEn);
    return call;
}

LdFbElement *LdFbElement::createFromXml(const QDomElement &record)
{
    const int id = record.attribute(QStringLiteral("localId")).toInt();
    LdFbElement *call = nullptr;
    LdLogoFbElement *logo = nullptr;
    // Two pointers to one object: call serves the shared steps, and logo stays null for a plain
    // block so the extra values are read only where they exist.
    if (ldBoolAttribute(record, QStringLiteral("isLogoFB")))
        call = logo = new LdLogoFbElement(id);
    else
        call = new LdFbElement(id);
    // Kept outside readCommon because the instance name is a member of this class.
    call->m_instanceName = record.attribute(QStringLiteral("instanceName"));
    call->readCommon(record);
    // The width counts the parameter values drawn beside their pins.
    if (logo)
        logo->readInitValues(record);
    call->updateWidth();
    return call;
}

void LdFbElement::saveXml(QDomElement &parent) const
{
    QDomElement e = parent.ownerDocument().createElement(QStringLiteral("fbBlock"));
    e.setAttribute(QStringLiteral("localId"), localId());
    e.setAttribute(QStringLiteral("funcType"), m_funcType);
    // Stored as text by enSupportText, unlike the EN flag below, which goes through the BOOL
    // helper.
    e.setAttribute(QStringLiteral("enSupport"), enSupportText(m_enSupport));
    e.setAttribute(QStringLiteral("instanceName"), m_instanceName);
    xmlSetBoolAttribute(e, QStringLiteral("isHaveEn"), m_isHaveEn);
    writePins(e);
    parent.appendChild(e);
}

LdFcFBElementBase *LdFbElement::clone() const
{
    // The copy takes the same local id, so it stands for this element and is not a second one in
    // the network.
    auto *copy = new LdFbElement(localId());
    clonePinsInto(copy);
    return copy;
}
