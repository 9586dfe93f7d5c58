// A read-only picture of a body for languages whose editor is not there: the
// CFC elements at their places, or the count of ladder networks.
#pragma once

#include <QDomElement>
#include <QGraphicsView>

class BodyManager;

class PlainBodyView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit PlainBodyView(BodyManager *body, QWidget *parent = nullptr);
    // The texts drawn, in the order of the body's elements.
    QStringList shownTexts() const { return m_texts; }

private:
    void addCfcElements(const QDomElement &fbd);
    QStringList m_texts;
};
