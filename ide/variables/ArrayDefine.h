// Array dimensions of a variable: up to three ranges.
#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

struct ArrayDimension
{
    // While this is true, the bounds and count carry no meaning; set() clears it only for an
    // accepted range.
    bool unset = true;
    qint32 lower = 0;
    qint32 upper = 0;
    qint32 count = 0;

    bool set(qint32 lowerBound, qint32 upperBound);
    void clear();
    bool operator==(const ArrayDimension &other) const;
};

struct ArrayDefine
{
    bool isArray = false;
    // Used dimensions come first without gaps, since readers stop at the first unset one.
    ArrayDimension dims[3];

    void reset();
    bool fromRanges(const QList<QPair<qint32, qint32>> &ranges);
    QList<QPair<qint32, qint32>> ranges() const;
    QString toText() const;
    bool operator==(const ArrayDefine &other) const;
    bool operator!=(const ArrayDefine &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(ArrayDefine)
