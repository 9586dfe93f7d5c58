// Kind 2: a variable's value in LCD character cells, optionally edited on the
// controller; its format is a pattern, an enumeration or a time pattern.
#pragma once

#include "DisplayGraphicsAlignedText.h"

// Keeps the binding, data type, format and write access of the shown value, and overrides how the
// item is sized, painted and turned into bytes. The Q_PROPERTY names are the keys used for access
// through Qt's meta-object system; the item delegate writes "dataType", "format", "wrAccess" and
// "variable" by them. Setters with an inline body only store, so code that changes the data type
// must write a matching format and access itself.
class DisplayGraphicsVariable : public DisplayGraphicsAlignedText
{
    Q_OBJECT
    Q_PROPERTY(DISPLAY_FONT_TYPE fontType READ fontType WRITE setFontType)
    Q_PROPERTY(uint charCount READ charCount WRITE setCharCount)
    Q_PROPERTY(QString variable READ variable WRITE setVariable)
    Q_PROPERTY(QString dataType READ dataType WRITE setDataType)
    Q_PROPERTY(T_FORMAT_TYPE formatType READ formatType WRITE setFormatType)
    Q_PROPERTY(QString format READ format WRITE setFormat)
    Q_PROPERTY(TEXT_ALIGNMENT alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QString enumValue READ enumValue WRITE setEnumValue)
    Q_PROPERTY(VARIABLE_WR_ACCESS wrAccess READ wrAccess WRITE setWrAccess)
public:
    DisplayGraphicsVariable();

    uint charCount() const { return m_charCount; }
    void setCharCount(uint n);
    QString variable() const { return m_variable; }
    void setVariable(const QString &v) { m_variable = v; }
    QString dataType() const { return m_dataType; }
    void setDataType(const QString &t) { m_dataType = t; }
    T_FORMAT_TYPE formatType() const { return m_formatType; }
    void setFormatType(T_FORMAT_TYPE t) { m_formatType = t; }
    QString format() const { return m_format; }
    void setFormat(const QString &format);
    QString enumValue() const { return m_enumValue; }
    void setEnumValue(const QString &text) override { m_enumValue = text; }
    VARIABLE_WR_ACCESS wrAccess() const { return m_wrAccess; }
    void setWrAccess(VARIABLE_WR_ACCESS a) { m_wrAccess = a; }

    int formatTypeIndex() const;
    void setFormatTypeByIndex(int index);
    // The format dialog's result arrives here as an index, before the delegate writes the format
    // text of the same commit.
    void setFormatTypeUndoable(int index);

    int itemType() const override { return 2; }
    QList<int> propertyList() const override;
    bool isStoredProperty(const QString &name) const override;
    QByteArray toBytes() const override;

protected:
    QRectF contentRect() const override;
    void paintContent(QPainter *painter) const override;

private:
    uint m_charCount = 4;
    QString m_variable;
    QString m_dataType;
    T_FORMAT_TYPE m_formatType = NULL_FORMAT;
    QString m_format;
    QString m_enumValue;
    // Read-write until changed; the delegate sets RO when a picked input name such as "AI1" also
    // brings another data type.
    VARIABLE_WR_ACCESS m_wrAccess = RW;
};
