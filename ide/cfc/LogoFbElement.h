// A special-function block in a CFC diagram: a block call that carries the
// parameter map of its "Set Param" dialog, stores it in the body and shows
// each parameter beside the pin of its name.
#pragma once

#include "CfcBlockElement.h"
#include "sfblocks/iLogoFb.h"

class LogoFbElement : public CfcBlockElement, public iLogoFb
{
public:
    explicit LogoFbElement(QGraphicsItem *parent = nullptr);

    // a new block: the library's initial values in the form of the frame's widgets
    static LogoFbElement *createNew(const BlockDescription &description, const QString &instanceName);
    static LogoFbElement *createFromXml(
        const QDomElement &element, QList<PendingConnection> &pending, const PouInterfaceStore *store);

    void saveToXml(const XmlOut &parent) const override;
    void loadInitValues(const QDomElement &element);
    // draws only: asks for no repaint, which would paint it again
    void drawParamValues(QPainter *painter);
    void paintOverlay(QPainter *painter) override { drawParamValues(painter); }

    QString blockTypeName() const override { return typeName(); }
    QString instanceName() const override { return CfcBlockElement::instanceName(); }
    QMap<QString, QString> &initValues() override { return m_initValues; }
    void setInstanceName(const QString &name) override;
    bool isNameTaken(const QString &name) const override;

    const QMap<QString, QString> &paramTypes() const { return m_paramTypes; }

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QMap<QString, QString> m_initValues;
    QMap<QString, QString> m_paramTypes;
};
