/*
 * Turns catalogue definitions into contacts and coils: the constructors copy the symbol and name
 * from the definition, and layoutSymbol() sizes the box in the middle of the 110 wide cell. For
 * the structured text, the template is looked up again by instruction name and filled with the
 * operands, upper before lower. The box depends on the symbol and the data type, so a change of
 * type lays it out anew.
 */
#include "LdGenaricBlocks.h"

#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>

namespace {
QFont symbolFont()
{
    // Built on first use and then shared. Fonts need the application object, so this must not be
    // reached from a static initialiser.
    static const QFont font = [] {
        QFont f(QStringLiteral("Arial"), 10);
        f.setWeight(75);
        return f;
    }();
    return font;
}

} // namespace

QString fillLowestPlaceholder(const QString &text, const QString &value)
{
    static const QRegularExpression re(QStringLiteral("%(\\d+)"));
    int lowest = -1;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const int n = it.next().captured(1).toInt();
        if (n >= 1 && n <= 99 && (lowest < 0 || n < lowest))
            lowest = n;
    }
    // arg() replaces the lowest-numbered marker at all its places, which is why repeated calls
    // fill a template in order: "%1 := %2" with a, then b, becomes "a := %2", then "a := b".
    // Without a marker arg() would only log a warning, so the text is returned as it is.
    return lowest < 0 ? text : text.arg(value);
}


// The order of the two steps assigns the operands: upper takes the lowest marker, lower the next.
// If there is no upper editor, the lower operand takes the lowest marker itself. An instruction
// unknown to the catalogue gives an empty text.
QString fillCatalogueTemplate(const QString &instruction, const LdBasicBlock &element)
{
    const LdContactDefine *d = LdContactDefineManager::instance()->findDefine(instruction);
    QString text = d ? d->compileStr : QString();
    if (element.upperEditor())
        text = fillLowestPlaceholder(text, element.upperText());
    if (element.lowerEditor())
        text = fillLowestPlaceholder(text, element.lowerText());
    return text;
}

LdGenaricContactBlock::LdGenaricContactBlock(int localId, const LdContactDefine &define)
    : LdContactBaseBlock(localId)
{
    // value(0) gives an empty type when the definition lists none, where at(0) would assert.
    setUpCatalogueOperands(define.dataTypeSelect, define.dataTypeSyncSelection.value(0), define.hasParam1,
                           define.hasParam2, !define.group.isEmpty());
    m_instructName = define.nameInTree;
    m_symbolText = define.graphics;
    layoutSymbol();
}

QString LdGenaricContactBlock::stOperand() const { return fillCatalogueTemplate(m_instructName, *this); }

void LdGenaricContactBlock::setDataType(const QString &type)
{
    m_dataType = type;
    layoutSymbol();
}

// The wider of symbol and type sets the box, with 10 added, and the box is centred in 110. A
// symbol 14 wide without a type gives w = 24, left 43 and right 67.
void LdGenaricContactBlock::layoutSymbol()
{
    const QFontMetrics fm(symbolFont());
    const int a = fm.horizontalAdvance(m_symbolText);
    const int b = m_dataType.isEmpty() ? 0 : fm.horizontalAdvance(m_dataType);
    const int w = std::max(a + 10, b + 10);
    m_boxLeft = (110 - w) / 2;
    m_boxRight = m_boxLeft + w;
}

LdGenaricCoilBlock::LdGenaricCoilBlock(int localId, const LdContactDefine &define) : LdCoilBaseBlock(localId)
{
    setUpCatalogueOperands(define.dataTypeSelect, define.dataTypeSyncSelection.value(0), define.hasParam1,
                           define.hasParam2, !define.group.isEmpty());
    m_instructName = define.nameInTree;
    m_symbolText = define.graphics;
    layoutSymbol();
}

QString LdGenaricCoilBlock::stStatement() const { return fillCatalogueTemplate(m_instructName, *this); }

void LdGenaricCoilBlock::setDataType(const QString &type)
{
    m_dataType = type;
    layoutSymbol();
}

// Unlike the contact's box this one is kept between 20 and 90. A width of 100 would start at 5 and
// end at 105; it is clamped to 20 and 90.
void LdGenaricCoilBlock::layoutSymbol()
{
    const QFontMetrics fm(symbolFont());
    const int a = fm.boundingRect(m_symbolText).width() + 10;
    const int b = fm.boundingRect(m_dataType).width() + 10;
    const int w = std::max(a, b);
    m_boxLeft = std::max((110 - w) / 2, 20);
    m_boxRight = std::min(m_boxLeft + w, 90);
}
