// The kinds whose text is set in an LCD font and aligned in a box they fill
// white (variables and buttons): font and alignment. The kinds declare the
// properties themselves, since their order is the order of the saved elements.
#pragma once

#include "DisplayGraphicsObject.h"

class DisplayGraphicsAlignedText : public DisplayGraphicsObject
{
    Q_OBJECT
public:
    DISPLAY_FONT_TYPE fontType() const { return m_fontType; }
    void setFontType(DISPLAY_FONT_TYPE t);
    // The font's height in pixels.
    int fontPixelSize() const { return m_fontType == EWP2_8x16 ? 16 : 8; }
    TEXT_ALIGNMENT alignment() const { return m_alignment; }
    void setAlignment(TEXT_ALIGNMENT a) { m_alignment = a; }

protected:
    bool fillsWhite() const override { return true; }
    StaticPart staticPart() const override { return StaticWhiteOnly; }

private:
    DISPLAY_FONT_TYPE m_fontType = EWP2_6x8;
    TEXT_ALIGNMENT m_alignment = AlignCenter;
};
