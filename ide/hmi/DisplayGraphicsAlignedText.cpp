#include "DisplayGraphicsAlignedText.h"

void DisplayGraphicsAlignedText::setFontType(DISPLAY_FONT_TYPE t)
{
    // A variable's cells grow with the font.
    prepareGeometryChange();
    m_fontType = t;
}
