/*
 * Keeps a block's parameter values in m_initValues and moves them between the library description,
 * the body XML, the settings dialog and the drawing. createNew fills the map from the description
 * and createFromXml from the saved body; saveToXml writes it out and drawParamValues prints it
 * beside the pins. A double click changes the map through the dialog and an undo command, so the
 * change can be taken back.
 */
#include "LogoFbElement.h"

#include <QDomElement>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CfcUndoCommands.h"
#include "LogoFbParamsCommand.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "sfblocks/LogoSettingDialogCreator.h"
#include "foundation/UserPrompts.h"
#include "project/plc_pou.h"

LogoFbElement::LogoFbElement(QGraphicsItem *parent) : CfcBlockElement(parent)
{
    setColours(QColor(255, 222, 140), QColor(152, 113, 17), QColor(Qt::black));
}

LogoFbElement *LogoFbElement::createNew(const BlockDescription &description, const QString &instanceName)
{
    auto *item = new LogoFbElement;
    item->setBlockDescription(description);
    // The base version sets the name directly, with no undo step for a block that is still being
    // built.
    if (item->isFunctionBlock())
        item->CfcBlockElement::setInstanceName(instanceName);
    item->m_width = item->updateWidth();
    for (const QString &name : description.configParams) {
        item->m_initValues.insert(name, description.pinInitValue(name));
        item->m_paramTypes.insert(name, description.pinType(name));
    }
    // With no dialog for this block the values stay as the library gives them.
    if (LogoParamSettingDialog *dialog = LogoSettingDialogCreator::instance()->createDialog(item))
        dialog->saveTo(item, true);
    return item;
}

LogoFbElement *LogoFbElement::createFromXml(
    const QDomElement &element, QList<PendingConnection> &pending, const PouInterfaceStore *store)
{
    auto *item = new LogoFbElement;
    item->loadFromXml(element, pending, store);
    item->loadInitValues(element);
    return item;
}

// Replaces the whole map: without an initValues element it ends up empty, an entry with an empty
// name or value is left out, and of two entries with one name the later wins.
void LogoFbElement::loadInitValues(const QDomElement &element)
{
    m_initValues.clear();
    const QDomElement values = element.firstChildElement(QStringLiteral("initValues"));
    for (QDomNode n = values.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement v = n.toElement();
        if (v.tagName() != QLatin1String("initValue"))
            continue;
        const QString name = v.attribute(QStringLiteral("paramName"));
        const QString value = v.attribute(QStringLiteral("value"));
        if (!name.isEmpty() && !value.isEmpty())
            m_initValues.insert(name, value);
    }
}

void LogoFbElement::saveToXml(const XmlOut &parent) const
{
    const XmlOut block = writeBlock(parent);
    block.setAttribute(QStringLiteral("isLogoFB"), QStringLiteral("true"));
    const XmlOut values = block.appendChild(QStringLiteral("initValues"));
    for (auto it = m_initValues.cbegin(); it != m_initValues.cend(); ++it) {
        const XmlOut v = values.appendChild(QStringLiteral("initValue"));
        v.setAttribute(QStringLiteral("paramName"), it.key());
        v.setAttribute(QStringLiteral("value"), it.value());
    }
}

void LogoFbElement::drawParamValues(QPainter *painter)
{
    painter->save();
    const QMap<QString, QPoint> inputs = inputPinRows();
    QMap<QString, QPoint> rows = inputs;
    const QMap<QString, QPoint> outputs = outputPinRows();
    // A pin name found on both sides keeps its input row.
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it)
        if (!rows.contains(it.key()))
            rows.insert(it.key(), it.value());
    const QPoint origin = roundedPoint(pos());
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (!m_initValues.contains(it.key()))
            continue;
        const QString text = m_initValues.value(it.key());
        int x = origin.x() + it.value().x();
        const int y = origin.y() + it.value().y() + 5;
        if (!text.trimmed().isEmpty())
            painter->setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // Input values end at the pin instead of starting there: for a pin at x 100, a text 24
        // wide begins at 76.
        if (inputs.contains(it.key()))
            x -= painter->fontMetrics().horizontalAdvance(text);
        painter->drawText(x, y, text);
    }
    painter->restore();
}

// In a scene the rename is left to an undo command; without one there is nowhere to push it, so
// the name is set at once.
void LogoFbElement::setInstanceName(const QString &name)
{
    if (CFCgraphicsScene *s = cfcScene())
        s->pushUndoCommand(new RenameFBInstanceNameCommand(s, this, name));
    else
        CfcBlockElement::setInstanceName(name);
}

// Compares without regard to case, so Timer1 clashes with TIMER1. Outside a scene or without a POU
// no name counts as taken.
bool LogoFbElement::isNameTaken(const QString &name) const
{
    const CFCgraphicsScene *s = cfcScene();
    const PlcPou *pou = s ? s->pou() : nullptr;
    if (!pou)
        return false;
    for (const QString &n : pou->variableNames())
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void LogoFbElement::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        CFCgraphicsScene *page = cfcScene();
        LogoParamSettingDialog *dialog = page ? LogoSettingDialogCreator::instance()->createDialog(this) : nullptr;
        UserPrompts *prompts = dialog ? &page->manager()->prompts() : nullptr;
        if (dialog)
            dialog->setPrompts(prompts);
        if (dialog && prompts->exec(dialog) == QDialog::Accepted) {
            // The new values are an undo step of their own, so the body is marked changed.
            const QMap<QString, QString> before = m_initValues;
            dialog->saveTo(this, false);
            CFCgraphicsScene *s = cfcScene();
            if (s && m_initValues != before) {
                const QMap<QString, QString> after = m_initValues;
                // saveTo has already written into the map. The old values go back first, as the
                // command's constructor reads its undo state from the block: with 5 changed to 8
                // it keeps 5 and 8, otherwise it would keep 8 twice and undo would change nothing.
                m_initValues = before;
                s->pushUndoCommand(new LogoFbParamsCommand(s, this, after));
            }
        }
    }
    QGraphicsObject::mouseDoubleClickEvent(event);
}
