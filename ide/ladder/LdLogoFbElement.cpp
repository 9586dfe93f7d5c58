/*
 * Builds a function-block call with named parameter values, shows those values beside the pins and
 * carries them through XML. A new call takes its values and pin types from the block's
 * declaration, after which a settings dialog may rewrite the values. Saving writes the value map
 * below the element of the base class, and readInitValues fills the map from such a record; the
 * pin types are not part of these records.
 */
#include "LdLogoFbElement.h"

#include <QApplication>
#include <QDomDocument>

#include "InputLdPin.h"
#include "OutputLdPin.h"
#include "project/BlockDescription.h"
#include "project/IBlockDeclare.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "sfblocks/LogoSettingDialogCreator.h"
#include "foundation/Utils.h"

LdLogoFbElement *LdLogoFbElement::create(int localId, IFbBlockDeclare *declaration, const QString &instanceName,
                                         int enSupport, bool withEn)
{
    auto *call = new LdLogoFbElement(localId);
    call->setUp(declaration, instanceName, enSupport, withEn);
    const BlockDescription &d = declaration->blockDescription();
    for (const QString &name : d.configParams) {
        call->m_initValues.insert(name, d.pinInitValue(name));
        call->m_pinTypes.insert(name, d.pinType(name));
    }
    // The dialog's frame writes the values in its own form; it needs widgets.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Without a QApplication no widget may be created, so a program without a GUI keeps the
        // declared values as they are.
        if (LogoParamSettingDialog *dialog = LogoSettingDialogCreator::instance()->createDialog(call))
            dialog->saveTo(call, true);
    }
    // Comes last because a pin's label includes its value, and the dialog may just have changed
    // it.
    call->updateWidth();
    return call;
}

LdFcFBElementBase *LdLogoFbElement::clone() const
{
    auto *copy = new LdLogoFbElement(localId());
    clonePinsInto(copy);
    return copy;
}

QString LdLogoFbElement::inputPinLabel(const InputLdPin *pin) const
{
    const auto it = m_initValues.constFind(pin->pinName());
    if (it == m_initValues.cend())
        return pin->pinName();
    return pin->pinName() + QLatin1Char('(') + it.value() + QLatin1Char(')');
}

void LdLogoFbElement::saveXml(QDomElement &parent) const
{
    LdFbElement::saveXml(parent);
    // The base class has just appended this call's element, so the last child is the one to
    // extend. Nothing may be added to the parent in between.
    QDomElement e = parent.lastChildElement();
    e.setAttribute(QStringLiteral("isLogoFB"), QStringLiteral("true"));
    QDomElement values = xmlCreateElement(e, QStringLiteral("initValues"));
    for (auto it = m_initValues.cbegin(); it != m_initValues.cend(); ++it) {
        QDomElement v = xmlCreateElement(values, QStringLiteral("initValue"));
        v.setAttribute(QStringLiteral("paramName"), it.key());
        v.setAttribute(QStringLiteral("value"), it.value());
    }
}

void LdLogoFbElement::readInitValues(const QDomElement &record)
{
    // Cleared first so that the record replaces the present values; a parameter missing from it
    // does not keep its old value.
    m_initValues.clear();
    const QDomElement values = xmlFindChildElement(record, QStringLiteral("initValues"));
    for (const QDomElement &v : xmlChildElements(values, QStringLiteral("initValue"))) {
        const QString name = v.attribute(QStringLiteral("paramName"));
        const QString value = v.attribute(QStringLiteral("value"));
        // saveXml writes empty values too, but they are dropped here. Such a parameter then has no
        // entry, and its label shows the bare pin name.
        if (!name.isEmpty() && !value.isEmpty())
            m_initValues.insert(name, value);
    }
}
