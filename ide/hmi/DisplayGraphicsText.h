// Kind 1: a static text in a font of the editor, drawn into the page's
// background unless it has a visibility condition.
#pragma once

#include "DisplayGraphicsObject.h"

#include <QFont>

class DisplayGraphicsText : public DisplayGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(QFont font READ font WRITE setFont)
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    DisplayGraphicsText();

    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QString text() const { return m_text; }
    void setText(const QString &text);

    int itemType() const override { return 1; }
    QList<int> propertyList() const override;
    bool isStoredProperty(const QString &name) const override;
    QByteArray toBytes() const override;
    // The item's picture as the display image stores it: frames and the text.
    QImage renderImage() const;

protected:
    QRectF contentRect() const override;
    void paintContent(QPainter *painter) const override;
    StaticPart staticPart() const override { return isVisibleItemFalg() ? StaticAll : StaticNothing; }

private:
    QRect textBox() const;
    QFont m_font;
    QString m_text = QStringLiteral("str");
};
