/*
 * Draws a body from its XML as fixed shapes and records each drawn text in m_texts. The
 * constructor does all the work, so later changes to the body do not show. A CFC body gets one
 * labelled box per child element, and any other body a single line with the number of its child
 * elements.
 */
#include "PlainBodyView.h"

#include "project/BodyManager.h"

#include <QDomElement>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>

namespace {
// The first source that exists wins: type name, expression, content, then the tag itself. A block
// of type TON with instance t reads "t : TON", and without an instance just "TON".
QString elementText(const QDomElement &e)
{
    if (e.hasAttribute(QStringLiteral("typeName"))) {
        const QString instance = e.attribute(QStringLiteral("instanceName"));
        return instance.isEmpty() ? e.attribute(QStringLiteral("typeName"))
                                  : instance + QStringLiteral(" : ") + e.attribute(QStringLiteral("typeName"));
    }
    const QDomElement expression = e.firstChildElement(QStringLiteral("expression"));
    if (!expression.isNull())
        return expression.text();
    const QDomElement content = e.firstChildElement(QStringLiteral("content"));
    if (!content.isNull())
        return content.text().trimmed();
    return e.tagName();
}
} // namespace

PlainBodyView::PlainBodyView(BodyManager *body, QWidget *parent) : QGraphicsView(parent)
{
    auto *scene = new QGraphicsScene(this);
    setScene(scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A null body is allowed and leaves an empty scene.
    if (!body)
        return;
    const QDomElement element = body->bodyElement();
    if (body->bodyType() == BodyManager::CfcBody) {
        addCfcElements(element);
    } else {
        int networks = 0;
        for (QDomElement n = element.firstChildElement(); !n.isNull(); n = n.nextSiblingElement())
            ++networks;
        const QString text = QStringLiteral("Ladder body: %1 network(s)").arg(networks);
        m_texts << text;
        scene->addSimpleText(text);
    }
}

void PlainBodyView::addCfcElements(const QDomElement &fbd)
{
    for (QDomElement e = fbd.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QDomElement position = e.firstChildElement(QStringLiteral("position"));
        // An element without a position gives an empty attribute and so lands at 0.
        const qreal x = position.attribute(QStringLiteral("x")).toDouble();
        const qreal y = position.attribute(QStringLiteral("y")).toDouble();
        qreal w = e.attribute(QStringLiteral("width")).toDouble();
        qreal h = e.attribute(QStringLiteral("height")).toDouble();
        const QString text = elementText(e);
        m_texts << text;
        auto *label = scene()->addSimpleText(text);
        label->setPos(x + 4, y + 2);
        // The box grows to hold its label plus margins: a width of 20 with a label 50 wide becomes
        // 58.
        w = qMax(w, label->boundingRect().width() + 8);
        h = qMax(h, label->boundingRect().height() + 4);
        scene()->addRect(QRectF(x, y, w, h));
    }
}
