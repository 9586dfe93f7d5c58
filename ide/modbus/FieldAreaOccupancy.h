// The places of the four register areas that field variables hold, counted, so that
// a free place is found without visiting the variables.
#pragma once

#include <QString>
#include <QVector>

struct FieldVariableRecord;

// The number after the prefix of a Modbus address text, -1 when there is none.
int modbusNumber(const QString &modbusAddress, const QString &prefix);
// Words per unit of a register type, 0 for a type without register form.
int fieldWordsPerUnit(int dataType);

// The holders of each word and bit of one area, as seen through its Modbus prefix.
class FieldPlaces
{
public:
    static constexpr int areaWords = 2000;
    static constexpr int areaBits = 4000;

    void count(const FieldVariableRecord &record, const QString &prefix, int by);
    void clear();
    bool wordUsed(int word) const { return m_words[word] > 0; }
    // By the Modbus number of the bit (1001 the first).
    bool bitUsed(int number) const
    {
        return number >= 1001 && number < 1001 + areaBits && m_bits[number - 1001] > 0;
    }
    // Every word (bit) before these is held: a search for a free place starts there.
    int wordsHeldBelow() const { return m_heldWords; }
    int bitsHeldBelow() const { return m_heldBits; }

private:
    QVector<int> m_words = QVector<int>(areaWords, 0);
    QVector<int> m_bits = QVector<int>(areaBits, 0);
    int m_heldWords = 0;
    int m_heldBits = 0;
};

// The four areas (0x, 1x, 3x, 4x); a record counts in each whose prefix its Modbus address reads with.
class FieldAreaOccupancy
{
public:
    void add(const FieldVariableRecord &record) { count(record, 1); }
    void remove(const FieldVariableRecord &record) { count(record, -1); }
    void clear();
    const FieldPlaces &area(const QString &prefix) const;
    static int areaIndex(const QString &prefix);
    static QString prefixOf(int index);

private:
    void count(const FieldVariableRecord &record, int by);
    FieldPlaces m_areas[4];
};
