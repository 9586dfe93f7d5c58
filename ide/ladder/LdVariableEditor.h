#pragma once

#include <QString>

#include "LdElementTypeInterface.h"

// The text of a variable above or below an element: the name in double quotes,
// or the red placeholder, wrapped to a width of 100; measures its own height.
class LdVariableEditor : public LdElementTypeInterface
{
public:
    explicit LdVariableEditor(bool below = false) : m_below(below) { }
    int elementType() const override { return VariableEditor; }
    // Shows the name and returns the height its text takes.
    virtual int setVariableName(const QString &name);
    virtual QString variableName() const { return m_variableName; }
    QString shownText() const;
    bool isPlaceholder() const { return m_variableName.isEmpty(); }
    bool isBelow() const { return m_below; }
    void setExtraOffset(int offset) { m_extraOffset = offset; }
    int extraOffset() const { return m_extraOffset; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    void setPos(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Online display: the value box's text and whether the controller flagged it.
    QString monitorText;
    bool monitorStatus = false;

    // Height of a text in the editor's font, wrapped like the editor wraps it.
    static int measureTextHeight(const QString &shown);

private:
    QString m_variableName;
    bool m_below;
    int m_extraOffset = 0;
    int m_x = 0;
    int m_y = 0;
    bool m_visible = true;
};
