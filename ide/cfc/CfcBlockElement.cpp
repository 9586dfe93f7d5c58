/*
 * Draws one block of a CFC body, finds its pins and changes its pins and names. The geometry is
 * worked out from the pin lists and m_width on rows of 20 units: input and output 0 start at y 0,
 * EN and ENO lie in the row above at negative y. Drawing, hit testing and line ends share these
 * numbers and must change together. Deleting, renaming and negating on the user's behalf push
 * commands on the scene's undo stack, while the plain setters and toggles change the block at once
 * and record nothing.
 */
#include "CfcBlockElement.h"
#include "LogoFbElement.h"
#include "foundation/Utils.h"
#include "project/plc_pou.h"
#include "RenameInstanceDialog.h"
#include "CfcDeleteCommands.h"
#include "CfcUndoCommands.h"

#include <QFontMetrics>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include "CFCgraphicsScene.h"
#include "CfcLineElement.h"
#include "CfcVarElement.h"
#include "core/EditorHost.h"
#include "project/PouInterfaceStore.h"
#include "CFCManager.h"
#include "foundation/UserPrompts.h"

namespace {
const QColor MarkColor(227, 0, 15);
const QColor StubColor(80, 80, 80);
} // namespace

CfcBlockElement::CfcBlockElement(QGraphicsItem *parent) : CfcElementVarAndBlockBase(parent) { }

CfcBlockElement::~CfcBlockElement() { delete m_tipTimer; }

QFont CfcBlockElement::typeNameFont()
{
    QFont font(QStringLiteral("Simsun"), 10, QFont::Black);
    font.setHintingPreference(QFont::PreferNoHinting);
    // The pixel size replaces the 10 points, so text widths do not follow the screen's resolution.
    // updateWidth() measures with this font and paint() draws with it.
    font.setPixelSize(14);
    return font;
}

QFont CfcBlockElement::pinNameFont()
{
    QFont font(QStringLiteral("Simsun"), 10, QFont::Normal);
    font.setPixelSize(14);
    return font;
}

// The width comes last, since it depends on the names and pins set before it. Outside the logo
// branch only a function block keeps the instance name; for a function it is dropped.
CfcBlockElement *CfcBlockElement::create(const BlockDescription &description, const QString &instanceName)
{
    if (description.isLogoFB)
        return LogoFbElement::createNew(description, instanceName);
    auto *block = new CfcBlockElement;
    block->setBlockDescription(description);
    if (block->m_isFunctionBlock)
        block->m_instanceName = instanceName;
    block->m_width = block->updateWidth();
    return block;
}

void CfcBlockElement::setColours(const QColor &fill, const QColor &selectedFill, const QColor &pen)
{
    m_fillColor = fill;
    m_selectedFillColor = selectedFill;
    m_textColor = pen;
}

// Replaces the type and pins and turns EN/ENO off but leaves m_width as it was, so the caller has
// to set it from updateWidth() afterwards, as create() does.
void CfcBlockElement::setBlockDescription(const BlockDescription &description)
{
    m_typeName = description.name;
    m_isFunctionBlock = description.isFunctionBlock;
    m_inputs = description.inputs;
    m_outputs = description.outputs;
    m_hasEnEno = false;
    if (description.extensible) {
        m_extensible = true;
        m_inputCount = description.inputs.size();
        m_minInputCount = description.inputCount;
    }
}

int CfcBlockElement::sortY() const { return int(pos().y() - 20 * e()); }

void CfcBlockElement::deleteElement()
{
    if (CFCgraphicsScene *s = cfcScene())
        s->pushUndoCommand(new DeleteVarOrBlockCommand(s, this));
}

int CfcBlockElement::itemHeight() const { return 20 * rows() + 21; }

QRectF CfcBlockElement::boundingRect() const
{
    return QRectF(0, -19 - 20 * e() - 16 * f(), m_width, itemHeight() + 20 * e() + 16 * f());
}

QRectF CfcBlockElement::textRect() const
{
    const QRectF b = boundingRect();
    // The box starts at -16 - 20 * e() whether f() is 0 or 1: at 1 the bounds begin 16 higher and
    // the inset grows from 3 to 19. The 15 at each side leave room for the pin stubs.
    return b.adjusted(15, f() ? 19 : 3, -15, -3);
}

// In item coordinates. Both corners belong to the rectangle, so a pin is 15 wide and 20 high:
// input 2 covers y 40 to 59. A pin the block does not have gives a null rectangle, which
// pinConnectPoint() uses as its test.
QRect CfcBlockElement::pinRect(const PinTypeAndInex &pin) const
{
    switch (pin.kind) {
    case PinTypeAndInex::EnPin:
        return m_hasEnEno && pin.index == 0 ? QRect(QPoint(0, -20), QPoint(14, -1)) : QRect();
    case PinTypeAndInex::EnoPin:
        return m_hasEnEno && pin.index == 0 ? QRect(QPoint(m_width - 15, -20), QPoint(m_width - 1, -1)) : QRect();
    case PinTypeAndInex::InputPin:
        return pin.index >= 0 && pin.index < m_inputs.size()
            ? QRect(QPoint(0, 20 * pin.index), QPoint(14, 20 * pin.index + 19))
            : QRect();
    case PinTypeAndInex::OutputPin:
        return pin.index >= 0 && pin.index < m_outputs.size()
            ? QRect(QPoint(m_width - 15, 20 * pin.index), QPoint(m_width - 1, 20 * pin.index + 19))
            : QRect();
    default:
        return QRect();
    }
}

// The point lies on the block's outer edge at the middle of the row, for input 2 at (0, 50). The
// (0, 0) of a missing pin cannot be mistaken for a real one, as no pin has its point at y 0.
QPoint CfcBlockElement::pinConnectPoint(const PinTypeAndInex &pin) const
{
    if (pinRect(pin).isNull())
        return QPoint(0, 0);
    switch (pin.kind) {
    case PinTypeAndInex::EnPin:
        return QPoint(0, -10);
    case PinTypeAndInex::EnoPin:
        return QPoint(m_width, -10);
    case PinTypeAndInex::InputPin:
        return QPoint(0, 20 * pin.index + 10);
    case PinTypeAndInex::OutputPin:
        return QPoint(m_width, 20 * pin.index + 10);
    default:
        return QPoint(0, 0);
    }
}

// Expects item coordinates. EN and ENO are tried only while the block has them; a point on no pin
// gives the default pin, which hoverMoveEvent() takes for none.
PinTypeAndInex CfcBlockElement::pinAt(const QPoint &point) const
{
    QList<PinTypeAndInex> candidates;
    if (m_hasEnEno)
        candidates << PinTypeAndInex(PinTypeAndInex::EnPin, 0) << PinTypeAndInex(PinTypeAndInex::EnoPin, 0);
    for (int i = 0; i < m_inputs.size(); ++i)
        candidates << PinTypeAndInex(PinTypeAndInex::InputPin, i);
    for (int i = 0; i < m_outputs.size(); ++i)
        candidates << PinTypeAndInex(PinTypeAndInex::OutputPin, i);
    for (const PinTypeAndInex &pin : qAsConst(candidates)) {
        if (strictlyInside(pinRect(pin), point))
            return pin;
    }
    return PinTypeAndInex();
}

QString CfcBlockElement::pinName(const PinTypeAndInex &pin) const
{
    switch (pin.kind) {
    case PinTypeAndInex::EnPin:
        return QStringLiteral("EN");
    case PinTypeAndInex::EnoPin:
        return QStringLiteral("ENO");
    case PinTypeAndInex::InputPin:
        return m_inputs.value(pin.index);
    case PinTypeAndInex::OutputPin:
        return m_outputs.value(pin.index);
    default:
        return QString();
    }
}

// EN is found even while the block does not have it, and pinRect() is then null. Among inputs of
// the same name the last wins, as it does in inputPinRows().
PinTypeAndInex CfcBlockElement::inputPinByName(const QString &name) const
{
    if (name == QLatin1String("EN"))
        return PinTypeAndInex(PinTypeAndInex::EnPin, 0);
    const int i = m_inputs.lastIndexOf(name);
    return i < 0 ? PinTypeAndInex() : PinTypeAndInex(PinTypeAndInex::InputPin, i);
}

PinTypeAndInex CfcBlockElement::outputPinByName(const QString &name) const
{
    if (name == QLatin1String("ENO"))
        return PinTypeAndInex(PinTypeAndInex::EnoPin, 0);
    const int i = m_outputs.lastIndexOf(name);
    return i < 0 ? PinTypeAndInex() : PinTypeAndInex(PinTypeAndInex::OutputPin, i);
}

QMap<QString, QPoint> CfcBlockElement::inputPinRows() const
{
    QMap<QString, QPoint> rows;
    for (int i = 0; i < m_inputs.size(); ++i)
        rows[m_inputs[i]] = QPoint(0, 20 * i);
    return rows;
}

QMap<QString, QPoint> CfcBlockElement::outputPinRows() const
{
    QMap<QString, QPoint> rows;
    for (int i = 0; i < m_outputs.size(); ++i)
        rows[m_outputs[i]] = QPoint(m_width - 1, 20 * i);
    return rows;
}

int CfcBlockElement::updateWidth()
{
    const QFontMetrics bold(typeNameFont());
    int w = qMax(bold.horizontalAdvance(m_typeName) + 30, 60);
    if (!m_instanceName.isEmpty())
        w = qMax(w, bold.horizontalAdvance(m_instanceName) + 30);
    const QFontMetrics pins(pinNameFont());
    for (int i = 0; i < rows(); ++i) {
        int r = 0;
        if (i < m_inputs.size())
            r += pins.horizontalAdvance(m_inputs[i]);
        if (i < m_outputs.size())
            r += pins.horizontalAdvance(m_outputs[i]);
        w = qMax(w, r + 30);
    }
    // Adds 21 to 40 and ends on a multiple of 20: 115 becomes 155 and then 140. The least width,
    // from 60, is 100, so the pin areas at the two sides never meet.
    return (w + 40) / 20 * 20;
}

// Looking the pin up with [] creates its entry when there is none. The change is made at once;
// negatePinCommand() is the way that can be undone.
void CfcBlockElement::togglePinNegation(const PinTypeAndInex &pin)
{
    m_pins[pin].negated = !m_pins[pin].negated;
    update();
}

void CfcBlockElement::addInputPin()
{
    if (!m_extensible || m_inputs.isEmpty())
        return;
    // The new name counts on from the last one, IN9 giving IN10. A last name of any other form
    // leaves the block unchanged.
    const QString last = m_inputs.last();
    if (!last.startsWith(QLatin1String("IN")) || last.size() < 3)
        return;
    const QStringRef digits = last.midRef(2);
    // Tested digit by digit because toInt() would accept a sign too, as in IN-1. A number too
    // large for int is caught by ok.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok)
        return;
    prepareGeometryChange();
    m_inputs.append(QStringLiteral("IN%1").arg(n + 1));
    ++m_inputCount;
    update();
}

void CfcBlockElement::removeInputPin()
{
    // The limit here is zero, not m_minInputCount; updatePinActions() turns the action off at that
    // minimum.
    if (!m_extensible || m_inputCount <= 0 || m_inputs.isEmpty())
        return;
    prepareGeometryChange();
    --m_inputCount;
    m_inputs.removeLast();
    // After removeLast() the size is the index of the pin just removed: of four inputs the last
    // was 3. Without this, a negated pin would come back negated when an input is added again.
    m_pins.remove(PinTypeAndInex(PinTypeAndInex::InputPin, m_inputs.size()));
    update();
}

void CfcBlockElement::toggleEnEno()
{
    prepareGeometryChange();
    m_hasEnEno = !m_hasEnEno;
    // The entries go with the pins, so switching EN/ENO on again starts without negation.
    if (!m_hasEnEno) {
        m_pins.remove(PinTypeAndInex(PinTypeAndInex::EnPin, 0));
        m_pins.remove(PinTypeAndInex(PinTypeAndInex::EnoPin, 0));
    }
    update();
}

// A snapshot to be put back by setState(). Position, colours, lines and pin negation are not in
// it, nor is the width, which setState() works out again.
CfcBlockElement::State CfcBlockElement::state() const
{
    State s;
    s.typeName = m_typeName;
    s.extensible = m_extensible;
    s.inputCount = m_inputCount;
    s.minInputCount = m_minInputCount;
    s.isFunctionBlock = m_isFunctionBlock;
    s.instanceName = m_instanceName;
    s.hasEnEno = m_hasEnEno;
    s.inputs = m_inputs;
    s.outputs = m_outputs;
    return s;
}

void CfcBlockElement::setState(const State &s)
{
    // Has to come before the bounds change, or the scene keeps the old area in its index and may
    // leave traces of the block on the sheet.
    prepareGeometryChange();
    m_typeName = s.typeName;
    m_extensible = s.extensible;
    m_inputCount = s.inputCount;
    m_minInputCount = s.minInputCount;
    m_isFunctionBlock = s.isFunctionBlock;
    m_instanceName = s.instanceName;
    m_hasEnEno = s.hasEnEno;
    m_inputs = s.inputs;
    m_outputs = s.outputs;
    m_width = updateWidth();
    update();
}

void CfcBlockElement::setInstanceName(const QString &name)
{
    m_instanceName = name;
    prepareGeometryChange();
    m_width = updateWidth();
    // Output pins sit at m_width and move with it, so their lines have to follow; inputs stay at x
    // 0.
    updateOutputLines();
    update();
}

void CfcBlockElement::setInstanceNameIfFunctionBlock(const QString &name)
{
    if (m_isFunctionBlock)
        setInstanceName(name);
}

QList<CfcLineElement *> CfcBlockElement::downstreamLines() const
{
    QList<CfcLineElement *> lines;
    QList<PinTypeAndInex> outs;
    if (m_hasEnEno)
        outs << PinTypeAndInex(PinTypeAndInex::EnoPin, 0);
    for (int i = 0; i < m_outputs.size(); ++i)
        outs << PinTypeAndInex(PinTypeAndInex::OutputPin, i);
    for (const PinTypeAndInex &pin : qAsConst(outs)) {
        for (CfcLineElement *l : linesAt(pin))
            collectDownstreamLines(l, lines);
    }
    return lines;
}

QList<ExcuteOrderInterface *> CfcBlockElement::predecessors() const
{
    QList<ExcuteOrderInterface *> result;
    QList<PinTypeAndInex> ins;
    if (m_hasEnEno)
        ins << PinTypeAndInex(PinTypeAndInex::EnPin, 0);
    for (int i = 0; i < m_inputs.size(); ++i)
        ins << PinTypeAndInex(PinTypeAndInex::InputPin, i);
    for (const PinTypeAndInex &pin : qAsConst(ins)) {
        ExcuteOrderInterface *p = pinPredecessor(linesAt(pin));
        // An element that feeds several inputs is listed once, at its first pin. A pin without
        // predecessor gives null and is passed over.
        if (p && !result.contains(p))
            result.append(p);
    }
    return result;
}

QList<MonitorPoint> CfcBlockElement::monitorPoints() const
{
    QList<MonitorPoint> points;
    for (int i = 0; i < m_outputs.size(); ++i)
        points.append({m_instanceName + QLatin1Char('.') + m_outputs[i], QPoint(m_width - 1, 20 * i), false});
    return points;
}

void CfcBlockElement::paintBackground(QPainter *painter)
{
    painter->save();
    QColor fill = m_fillColor;
    // An error of kind 1 colours the whole block and outweighs the selection; kind 2 marks pins,
    // in paintPin().
    if (errorMark().kind == 1)
        fill = MarkColor;
    else if (isSelected())
        fill = m_selectedFillColor;
    painter->setBrush(fill);
    painter->setPen(Qt::black);
    setCosmeticPenWidth(painter, 1);
    painter->drawRoundedRect(textRect(), 10, 8);
    painter->restore();
}

void CfcBlockElement::paintPin(QPainter *painter, const PinTypeAndInex &pin, bool left, int rowY, const QString &name)
{
    // The error names its pin by text alone, so every pin of that name is marked, whether input or
    // output.
    const bool marked = errorMark().kind == 2 && errorMark().text == name;
    const bool negated = isPinNegated(pin);
    const bool connected = hasLines(pin);
    const int y = rowY + 10;
    painter->save();
    painter->setPen(marked ? MarkColor : StubColor);
    setCosmeticPenWidth(painter, marked ? 3 : 1);
    painter->setBrush(Qt::NoBrush);
    // The stub runs from the pin's outer end to the box; a negated pin draws its circle at the box.
    const int box = left ? 15 : m_width - 15;
    // The stub of a free pin stops 5 units short of the edge, where its dot is drawn; a connected
    // one reaches the edge to meet the line.
    const int outer = left ? (connected ? 0 : 5) : (connected ? m_width : m_width - 5);
    if (negated) {
        // On the left the box is at 15, so the circle has its centre at 11 and spans 7 to 15, and
        // the stub ends at 7.
        const int cx = left ? box - 4 : box + 4;
        painter->drawEllipse(QPoint(cx, y), 4, 4);
        painter->drawLine(outer, y, left ? cx - 4 : cx + 4, y);
    } else {
        painter->drawLine(outer, y, box, y);
    }
    if (!connected) {
        QColor dotColor = marked ? MarkColor : QColor(0, 128, 0);
        if (pin == m_dropTargetPin)
            dotColor = QColor(Qt::green);
        QPen dot(dotColor);
        dot.setWidth(3);
        painter->setPen(dot);
        painter->drawPoint(outer, y);
    }
    painter->setFont(pinNameFont());
    painter->setPen(marked && isSelected() ? MarkColor : (isSelected() ? QColor(Qt::white) : m_textColor));
    const QRectF text = left ? QRectF(17, rowY, m_width / 2.0 - 17, 20) : QRectF(m_width / 2.0, rowY, m_width / 2.0 - 17, 20);
    painter->drawText(text, (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, name);
    painter->restore();
}

void CfcBlockElement::paintPins(QPainter *painter)
{
    if (m_hasEnEno) {
        paintPin(painter, PinTypeAndInex(PinTypeAndInex::EnPin, 0), true, -20, QStringLiteral("EN"));
        paintPin(painter, PinTypeAndInex(PinTypeAndInex::EnoPin, 0), false, -20, QStringLiteral("ENO"));
    }
    for (int i = 0; i < m_inputs.size(); ++i)
        paintPin(painter, PinTypeAndInex(PinTypeAndInex::InputPin, i), true, 20 * i, m_inputs[i]);
    for (int i = 0; i < m_outputs.size(); ++i)
        paintPin(painter, PinTypeAndInex(PinTypeAndInex::OutputPin, i), false, 20 * i, m_outputs[i]);
}

void CfcBlockElement::paintBadges(QPainter *painter)
{
    painter->save();
    QFont font(QStringLiteral("Simsun"), 12, QFont::Normal);
    font.setPixelSize(14);
    painter->setFont(font);
    const int top = -19 - 20 * e();
    // Two badges of 24 with a gap of 2 fill m_width - 52 to m_width - 2. The green one shows the
    // order counted from 1, the red one the local id.
    const QRect first(m_width - 52, top, 24, 16);
    painter->setPen(QColor(0, 100, 0));
    painter->setBrush(QColor(234, 247, 226));
    painter->drawRoundedRect(first, 2, 2);
    painter->drawText(first, Qt::AlignCenter, QString::number(order() + 1));
    const QRect second = first.translated(26, 0);
    painter->setPen(MarkColor);
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(second, 2, 2);
    painter->drawText(second, Qt::AlignCenter, QString::number(localId()));
    painter->restore();
}

void CfcBlockElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    paintBackground(painter);
    const int top = -19 - 20 * e();
    if (m_isFunctionBlock) {
        painter->save();
        painter->setFont(pinNameFont());
        painter->setPen(QColor(24, 14, 113));
        painter->drawText(QRect(QPoint(0, -32 - 20 * e()), QPoint(m_width - 1, -17 - 20 * e())), Qt::AlignCenter,
                          m_instanceName);
        painter->restore();
    }
    paintPins(painter);
    painter->save();
    painter->setPen(Qt::black);
    setCosmeticPenWidth(painter, 1);
    painter->setBrush(Qt::NoBrush);
    // The border is drawn a second time to cover what the pins painted over it, without a brush so
    // that the pin names inside stay.
    painter->drawRoundedRect(textRect(), 10, 8);
    painter->restore();
    const CFCgraphicsScene *s = cfcScene();
    if (s && s->executionOrderShown() && order() >= 0)
        paintBadges(painter);
    painter->save();
    painter->setFont(typeNameFont());
    painter->setPen(isSelected() ? QColor(Qt::white) : m_textColor);
    painter->drawText(QRect(QPoint(0, top), QPoint(m_width - 1, -20 * e())), Qt::AlignCenter, m_typeName);
    painter->restore();
    drawHoverFrame(painter);
}

void CfcBlockElement::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const PinTypeAndInex pin = pinAt(roundedPoint(event->pos()));
    // hoveredPin() still holds the pin of the previous move until the base class has handled this
    // one, so the comparison has to come first.
    if (pin == hoveredPin()) {
        // Every move over the same pin waits the whole second again.
        if (m_tipTimer)
            m_tipTimer->start(1000);
        QGraphicsObject::hoverMoveEvent(event);
        return;
    }
    // The base marks the pin and repaints.
    CfcElementVarAndBlockBase::hoverMoveEvent(event);
    if (pin.isNull()) {
        delete m_tipTimer;
        m_tipTimer = nullptr;
        QToolTip::showText(QPoint(), QString());
        return;
    }
    if (!m_tipTimer) {
        // The timer has no parent, so this class deletes it itself. It is not single-shot either:
        // while the mouse rests on the pin the tip is shown again each second.
        m_tipTimer = new QTimer;
        QObject::connect(m_tipTimer, &QTimer::timeout, this, [this] { showTips(m_tipScreenPos); });
    }
    // Stored only when another pin is entered, so the tip opens where the pointer came onto the
    // pin, not where it rests.
    m_tipScreenPos = event->screenPos();
    m_tipTimer->start(1000);
}

void CfcBlockElement::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    delete m_tipTimer;
    // The null matters: hoverMoveEvent() tests the pointer before starting the timer, and the
    // destructor deletes it again.
    m_tipTimer = nullptr;
    QToolTip::showText(QPoint(), QString());
    CfcElementVarAndBlockBase::hoverLeaveEvent(event);
}

// Asks for the pin hovered when the timer fires. Without a scene or catalogue the text is empty,
// and QToolTip then hides any tip.
void CfcBlockElement::showTips(const QPoint &screenPos)
{
    const CFCgraphicsScene *s = cfcScene();
    const PouInterfaceStore *store = s ? s->blockCatalogue() : nullptr;
    const QString text = store ? store->pinToolTip(m_typeName, pinName(hoveredPin())) : QString();
    QToolTip::showText(screenPos, text);
}

void CfcBlockElement::updatePinActions() const
{
    const CFCgraphicsScene *s = cfcScene();
    EditorHost *host = s ? s->editorHost() : nullptr;
    if (!host)
        return;
    // With a minimum of 2, a selected extensible block of three inputs gets both actions and one
    // of two inputs only the first. Without selection both are off.
    const bool on = m_extensible && isSelected();
    host->setPinActionsEnabled(EditorHost::MorePinsAction, on);
    host->setPinActionsEnabled(EditorHost::FewerPinsAction, on && m_inputCount > m_minInputCount);
}

void CfcBlockElement::setDropTargetPin(const PinTypeAndInex &pin)
{
    if (pin == m_dropTargetPin)
        return;
    m_dropTargetPin = pin;
    update();
}

// Warns the user itself, so a caller only has to act on the result. Without a POU just the form of
// the name is checked.
bool CfcBlockElement::checkInstanceName(UserPrompts &prompts, const PlcPou *pou, const QString &name)
{
    if (!isValidIdentifier(name)) {
        prompts.warning(nullptr, QObject::tr("warning"), QObject::tr("Illegal name!"));
        return false;
    }
    // Letter case ignored: the compiler refuses Timer beside timer.
    bool used = false;
    if (pou) {
        for (const QString &n : pou->variableNames())
            used = used || n.compare(name, Qt::CaseInsensitive) == 0;
    }
    if (used) {
        prompts.warning(nullptr, QObject::tr("warning"), QObject::tr("Repeat name!"));
        return false;
    }
    return true;
}

bool CfcBlockElement::checkInstanceName(UserPrompts &prompts, const QString &name) const
{
    const CFCgraphicsScene *s = cfcScene();
    return checkInstanceName(prompts, s ? s->pou() : nullptr, name);
}

void CfcBlockElement::renameInstance()
{
    CFCgraphicsScene *s = cfcScene();
    if (!s)
        return;
    UserPrompts &prompts = s->manager()->prompts();
    // The dialog gets the name check as a callback, and the name is not checked again here before
    // the command is pushed.
    RenameInstanceDialog dialog([this, &prompts](const QString &name) { return checkInstanceName(prompts, name); },
                                QString());
    if (prompts.exec(&dialog) == QDialog::Accepted)
        s->pushUndoCommand(new RenameFBInstanceNameCommand(s, this, dialog.newInstanceName()));
}

// The undoable counterpart of togglePinNegation(); a null pin or a block outside a scene pushes
// nothing.
void CfcBlockElement::negatePinCommand(const PinTypeAndInex &pin)
{
    CFCgraphicsScene *s = cfcScene();
    if (s && !pin.isNull())
        s->pushUndoCommand(new CfcReverseBlockPinNegateCommand(s, this, pin));
}
