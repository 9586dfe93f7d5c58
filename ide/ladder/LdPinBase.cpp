/*
 * Works out a pin's size and its place in the call; the size depends on whether the pin is wired
 * into the rung.
 */
#include "LdPinBase.h"

#include <algorithm>

#include "InputLdPin.h"
#include "LdFcFBElementBase.h"
#include "OutputLdPin.h"
#include "foundation/Utils.h"

void LdPinBase::setVariableText(const QString &text)
{
    m_variableText = text;
    const int h = m_editor.setVariableName(text);
    // The text grows upwards: a height of 20 puts the editor at y = -15.
    m_editor.setPos(m_editor.x(), 5 - h);
    m_textHeight = h;
}

int LdPinBase::pinHeight() const
{
    if (isRungConnected())
        return 20;
    // A text 14 high on a monitored call gives 14 + 24 = 38, and 20 is the least.
    return std::max(20, m_textHeight + (m_blockCall->isMonitored() ? 24 : 0));
}

int LdPinBase::wireWidth() const
{
    if (!isRungConnected())
        return 120;
    return pinBlock()->rightEndX() - pinBlock()->x();
}

int LdPinBase::indexInBlock() const
{
    if (m_input)
        return m_blockCall->inputPins().indexOf(static_cast<InputLdPin *>(const_cast<LdPinBase *>(this)));
    return m_blockCall->outputPins().indexOf(static_cast<OutputLdPin *>(const_cast<LdPinBase *>(this)));
}
