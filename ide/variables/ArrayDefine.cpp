/*
 * Checks, holds and prints the index ranges of an array. A range enters through
 * ArrayDimension::set, which derives the element count, and fromRanges fills the dimensions from
 * the front, so ranges and toText can stop at the first unset one. A refused input leaves no
 * partial array behind.
 */
#include "ArrayDefine.h"

#include <limits>

namespace {
const int arrayDefineTypeId = qRegisterMetaType<ArrayDefine>("ArrayDefine");
}

bool ArrayDimension::set(qint32 lowerBound, qint32 upperBound)
{
    // The size of -2^31..2^31-1 does not fit 32 bits.
    const qint64 size = qint64(upperBound) - qint64(lowerBound) + 1;
    // Bounds 1..0 give size 0 and 0..2147483647 gives 2^31; both are refused, and the former
    // bounds are lost.
    if (size < 1 || size > std::numeric_limits<qint32>::max()) {
        clear();
        return false;
    }
    lower = lowerBound;
    upper = upperBound;
    count = qint32(size);
    unset = false;
    return true;
}

void ArrayDimension::clear()
{
    unset = true;
    lower = 0;
    upper = 0;
    count = 0;
}

bool ArrayDimension::operator==(const ArrayDimension &other) const
{
    // Two unset dimensions are equal whatever their bounds; count follows from the bounds and
    // needs no comparison.
    if (unset || other.unset)
        return unset == other.unset;
    return lower == other.lower && upper == other.upper;
}

void ArrayDefine::reset()
{
    isArray = false;
    for (ArrayDimension &d : dims)
        d.clear();
}

bool ArrayDefine::fromRanges(const QList<QPair<qint32, qint32>> &ranges)
{
    reset();
    if (ranges.isEmpty() || ranges.size() > 3)
        return false;
    qint64 total = 1;
    for (int i = 0; i < ranges.size(); ++i) {
        if (!dims[i].set(ranges.at(i).first, ranges.at(i).second)) {
            reset();
            return false;
        }
        total *= dims[i].count;
        // Testing after each factor keeps the 64-bit product from overflowing: both factors are
        // below 2^31. Ranges 0..65535 and 0..32767 give 2^31 elements and are refused.
        if (total > std::numeric_limits<qint32>::max()) {
            reset();
            return false;
        }
    }
    isArray = true;
    return true;
}

QList<QPair<qint32, qint32>> ArrayDefine::ranges() const
{
    QList<QPair<qint32, qint32>> result;
    if (!isArray)
        return result;
    for (const ArrayDimension &d : dims) {
        if (d.unset)
            break;
        result.append(qMakePair(d.lower, d.upper));
    }
    return result;
}

QString ArrayDefine::toText() const
{
    if (!isArray)
        return QStringLiteral("No");
    if (dims[0].unset)
        return QString();
    // Ranges 0..9 and 1..4 print as "[0..9 ,1..4]".
    QString text = QStringLiteral("[%1..%2").arg(dims[0].lower).arg(dims[0].upper);
    if (!dims[1].unset) {
        text += QStringLiteral(" ,%1..%2").arg(dims[1].lower).arg(dims[1].upper);
        if (!dims[2].unset)
            text += QStringLiteral(" ,%1..%2").arg(dims[2].lower).arg(dims[2].upper);
    }
    return text + QLatin1Char(']');
}

bool ArrayDefine::operator==(const ArrayDefine &other) const
{
    if (isArray != other.isArray)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!(dims[i] == other.dims[i]))
            return false;
    }
    return true;
}
