/*
 * Holds the type tables and the conversions between values and their byte images. Names come from
 * the enum's meta-object, so typeToString() and stringToType() follow the enum without a list of
 * their own. Multi-byte numbers are handled by shifts, lowest byte first, which makes the result
 * independent of the host's byte order. STRING travels as the 127-byte IEC_STRING record, whose
 * length is checked before its characters are read.
 */
#include "IecType.h"

#include <QHash>
#include <QMetaEnum>

#include <atomic>
#include <cstring>

static QMap<QString, QString> buildHierarchy()
{
    // Following the parents of INT gives ANY_SINT, ANY_INT, ANY_NUM, ANY_MAGNITUDE, ANY_ELEMENTARY
    // and ANY, whose empty parent ends the walk.
    QMap<QString, QString> h;
    h.insert(QStringLiteral("ANY"), QString());
    h.insert(QStringLiteral("ANY_DERIVED"), QStringLiteral("ANY"));
    h.insert(QStringLiteral("ANY_ELEMENTARY"), QStringLiteral("ANY"));
    h.insert(QStringLiteral("ANY_MAGNITUDE"), QStringLiteral("ANY_ELEMENTARY"));
    h.insert(QStringLiteral("ANY_BIT"), QStringLiteral("ANY_ELEMENTARY"));
    h.insert(QStringLiteral("ANY_NBIT"), QStringLiteral("ANY_BIT"));
    h.insert(QStringLiteral("ANY_STRING"), QStringLiteral("ANY_ELEMENTARY"));
    h.insert(QStringLiteral("ANY_DATE"), QStringLiteral("ANY_ELEMENTARY"));
    h.insert(QStringLiteral("ANY_NUM"), QStringLiteral("ANY_MAGNITUDE"));
    h.insert(QStringLiteral("ANY_REAL"), QStringLiteral("ANY_NUM"));
    h.insert(QStringLiteral("ANY_INT"), QStringLiteral("ANY_NUM"));
    h.insert(QStringLiteral("ANY_SINT"), QStringLiteral("ANY_INT"));
    h.insert(QStringLiteral("ANY_UINT"), QStringLiteral("ANY_INT"));
    h.insert(QStringLiteral("BOOL"), QStringLiteral("ANY_BIT"));
    for (const char *t : {"SINT", "INT", "DINT", "LINT"})
        h.insert(QLatin1String(t), QStringLiteral("ANY_SINT"));
    for (const char *t : {"USINT", "UINT", "UDINT", "ULINT"})
        h.insert(QLatin1String(t), QStringLiteral("ANY_UINT"));
    h.insert(QStringLiteral("REAL"), QStringLiteral("ANY_REAL"));
    h.insert(QStringLiteral("LREAL"), QStringLiteral("ANY_REAL"));
    h.insert(QStringLiteral("TIME"), QStringLiteral("ANY_MAGNITUDE"));
    for (const char *t : {"DATE", "TOD", "DT"})
        h.insert(QLatin1String(t), QStringLiteral("ANY_DATE"));
    h.insert(QStringLiteral("STRING"), QStringLiteral("ANY_STRING"));
    for (const char *t : {"BYTE", "WORD", "DWORD", "LWORD"})
        h.insert(QLatin1String(t), QStringLiteral("ANY_NBIT"));
    return h;
}

// Built during static initialisation, so static initialisers in other source files must not rely
// on it being filled.
const QMap<QString, QString> iecTypeHierarchy = buildHierarchy();

QString IecType::typeToString(int type)
{
    const QMetaEnum e = QMetaEnum::fromType<IEC_TYPE>();
    // A number outside the enum has no key and gives a null string; 20 gives "UNKNOWN".
    const char *key = e.valueToKey(type);
    return key ? QString::fromLatin1(key) : QString();
}

IecType::IEC_TYPE IecType::stringToType(const QString &name)
{
    // Exact keys only: QMetaEnum::keyToValue would also take "IecType::REAL".
    const QMetaEnum e = QMetaEnum::fromType<IEC_TYPE>();
    const QByteArray latin = name.toLatin1();
    for (int i = 0; i < e.keyCount(); ++i) {
        // The comparison is case-sensitive: "real" ends as UNKNOWN.
        if (latin == e.key(i))
            return IEC_TYPE(e.value(i));
    }
    return UNKNOWN;
}

int IecType::typeSize(int type)
{
    // -1 marks a type without a fixed width, so a caller must test for it before using the result
    // as a byte count.
    static const QHash<int, int> widths = {
        {REAL, 4},
        {LREAL, 8},
        {SINT, 1},
        {INT, 2},
        {DINT, 4},
        {LINT, 8},
        {USINT, 1},
        {UINT, 2},
        {UDINT, 4},
        {ULINT, 8},
        {TIME, 4},
        {BYTE, 1},
        {WORD, 2},
        {DWORD, 4},
        {LWORD, 8},
        {BOOL, 1},
        {STRING, -1},
        {DATE, 4},
        {TOD, 4},
        {DT, 4},
        {UNKNOWN, -1},
    };
    return widths.value(type, -1);
}

static std::atomic<int> g_floatDecimals {3};

void IecType::setFloatDecimals(int decimals) { g_floatDecimals.store(decimals); }

int IecType::floatDecimals() { return g_floatDecimals.load(); }

IEC_STRING IecType::toIecString(const QString &text)
{
    IEC_STRING s;
    // Zeroed in full because iecStringToBytes() copies the whole record, including the bytes past
    // the length.
    std::memset(&s, 0, sizeof s);
    const int len = qMin(text.size(), 126);
    s.len = qint8(len);
    for (int i = 0; i < len; ++i) {
        const ushort c = text.at(i).unicode();
        // One byte per UTF-16 unit; a unit above 255 becomes 0 but keeps its place, so the length
        // still matches.
        s.body[i] = c <= 255 ? quint8(c) : 0;
    }
    return s;
}

QString IecType::fromIecString(const IEC_STRING &value)
{
    if (value.len <= 0 || value.len > 126)
        return QString(QLatin1String(""));
    return QString::fromUtf8(reinterpret_cast<const char *>(value.body), value.len);
}

IEC_STRING IecType::bytesToIecString(const QByteArray &bytes)
{
    IEC_STRING s;
    std::memset(&s, 0, sizeof s);
    if (bytes.isEmpty())
        return s;
    // Read as signed, a length byte of 0x80 or more turns negative and fails the next test.
    const int len = qint8(bytes.at(0));
    // A length of 5 needs 6 bytes, the length byte included; further bytes are ignored.
    if (len < 1 || len > 126 || bytes.size() < len + 1)
        return s;
    s.len = qint8(len);
    std::memcpy(s.body, bytes.constData() + 1, size_t(len));
    return s;
}

QByteArray IecType::iecStringToBytes(const IEC_STRING &value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), int(sizeof value));
}

QByteArray IecType::littleEndian(quint64 v, int width)
{
    // 0x1234 with width 2 gives 34 12. The width must not exceed 8, or the shift would pass the 64
    // bits of v.
    QByteArray out(width, '\0');
    for (int i = 0; i < width; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

quint32 IecType::bytesToUInt32(const QByteArray &bytes)
{
    quint32 v = 0;
    // Missing high bytes count as 0: the bytes 10 01 give 0x0110. The quint8 cast keeps a byte
    // above 0x7F from spreading its sign.
    for (int i = 0; i < 4 && i < bytes.size(); ++i)
        v |= quint32(quint8(bytes.at(i))) << (8 * i);
    return v;
}
