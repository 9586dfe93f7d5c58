/*
 * Keeps a count of holders for every word and bit of four address areas. A record is offered to
 * all four, and modbusNumber decides by the prefix where it counts. Adding and removing run the
 * same path with 1 and -1, so a record must be removed with the address and type it was added
 * with.
 */
#include "FieldAreaOccupancy.h"

#include "FieldTable.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"

int modbusNumber(const QString &modbusAddress, const QString &prefix)
{
    // The usual form, prefix and decimal digits, read without copying the text.
    const int p = prefix.size(), size = modbusAddress.size();
    // Nine digits at most keep the value within an int.
    if (size > p && size - p <= 9 && modbusAddress.startsWith(prefix, Qt::CaseInsensitive)) {
        int value = 0;
        int i = p;
        for (; i < size; ++i) {
            const ushort c = modbusAddress.at(i).unicode();
            if (c < '0' || c > '9')
                break;
            value = value * 10 + (c - '0');
        }
        if (i == size)
            return value;
    }
    // Other spellings land here: "4x 1001" loses its prefix and blanks and gives 1001.
    if (!modbusAddress.contains(prefix, Qt::CaseInsensitive))
        return -1;
    QString rest = modbusAddress;
    rest.remove(prefix, Qt::CaseInsensitive);
    stripAllWhitespace(rest);
    bool ok = false;
    const int n = rest.toInt(&ok);
    return ok ? n : -1;
}

int fieldWordsPerUnit(int dataType)
{
    switch (varTypeByteSizes.value(dataType, 0)) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 4;
    default:
        return 0;
    }
}

namespace {
// Keeps the count of the place and the length of the held run from the area's start.
void countPlace(QVector<int> &counts, int place, int by, int &heldBelow)
{
    // With places 0 to 2 held the run is 3; freeing 1 cuts it to 1, and taking 1 again walks it
    // back to 3.
    counts[place] += by;
    if (counts[place] == 0 && place < heldBelow)
        heldBelow = place;
    while (heldBelow < counts.size() && counts[heldBelow] > 0)
        ++heldBelow;
}
} // namespace

void FieldPlaces::count(const FieldVariableRecord &record, const QString &prefix, int by)
{
    const int n = modbusNumber(record.modbusAddress, prefix);
    if (n < 0)
        return;
    // Every number in range counts as a bit, whatever the type.
    if (n >= 1001 && n < 1001 + areaBits)
        countPlace(m_bits, n - 1001, by, m_heldBits);
    if (n > 1000 + areaWords)
        return;
    const int words = fieldWordsPerUnit(record.dataType);
    // A 4-byte type at 1003 takes words 2 and 3; at 3000 it takes only 1999, the last. A number
    // below 1001 takes none.
    for (int w = n - 1001; w >= 0 && w < n - 1001 + words && w < areaWords; ++w)
        countPlace(m_words, w, by, m_heldWords);
}

void FieldPlaces::clear()
{
    m_words.fill(0);
    m_bits.fill(0);
    m_heldWords = m_heldBits = 0;
}

void FieldAreaOccupancy::count(const FieldVariableRecord &record, int by)
{
    for (int i = 0; i < 4; ++i)
        m_areas[i].count(record, prefixOf(i), by);
}

void FieldAreaOccupancy::clear()
{
    for (FieldPlaces &a : m_areas)
        a.clear();
}

QString FieldAreaOccupancy::prefixOf(int index)
{
    static const QString prefixes[4] = {QStringLiteral("0x"), QStringLiteral("1x"), QStringLiteral("3x"),
                                        QStringLiteral("4x")};
    return prefixes[index];
}

int FieldAreaOccupancy::areaIndex(const QString &prefix)
{
    for (int i = 0; i < 4; ++i)
        if (prefix == prefixOf(i))
            return i;
    // A prefix that matches none exactly falls to the 0x area.
    return 0;
}

const FieldPlaces &FieldAreaOccupancy::area(const QString &prefix) const { return m_areas[areaIndex(prefix)]; }
