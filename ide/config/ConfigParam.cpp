/*
 * Converts parameter values between XML attributes, typed text, variants and little-endian bytes.
 * Numbers meet in the middle as a qint64, which toInteger and fromInteger take out of and put into
 * a variant. An invalid variant means "no value" throughout, which is different from a stored 0.
 * The data type and display type of a record steer the conversions, so both must be set before
 * values are read or shown. Typed input goes through assignFromText, which converts and then
 * checks the limits, and refusal repeats that path to put a failure into words.
 */
#include "ConfigParam.h"

#include "foundation/IecType.h"
#include "foundation/Utils.h"

#include <QMap>

#include <cmath>

// String has no entry because its size belongs to the record, not to the type. The extern
// declaration in the header gives this constant external linkage; without it each source file
// would see only its own.
const QMap<int, int> configParamTypeSizes = {
    {ConfigParam::UINT8, 1}, {ConfigParam::UINT16, 2}, {ConfigParam::UINT32, 4},
    {ConfigParam::INT8, 1},  {ConfigParam::INT16, 2},  {ConfigParam::INT32, 4},
};

namespace {
// The position in the list is the DataType code, because readElement stores the result of indexOf
// directly. Entries must keep the order of the enum.
const QStringList dataTypeTexts = {QStringLiteral("UINT8"), QStringLiteral("UINT16"), QStringLiteral("UINT32"),
                                   QStringLiteral("INT8"),  QStringLiteral("INT16"),  QStringLiteral("INT32"),
                                   QStringLiteral("String")};
// Positions are DisplayType codes in the same way, so "String" at index 5 stands for
// StringDisplay.
const QStringList displayTypeTexts = {QStringLiteral("Enum"),    QStringLiteral("DEC"),     QStringLiteral("HEX"),
                                      QStringLiteral("Decimal"), QStringLiteral("Boolean"), QStringLiteral("String"),
                                      QStringLiteral("DateTime")};

// Relies on the six integer types having adjacent codes from 0 to 5; a new type placed between
// them would count as numeric.
bool isNumeric(int dataType) { return dataType >= ConfigParam::UINT8 && dataType <= ConfigParam::INT32; }

bool isUnsigned(int dataType)
{
    return dataType == ConfigParam::UINT8 || dataType == ConfigParam::UINT16 || dataType == ConfigParam::UINT32;
}

// The integer narrowed to the data type's width, widened again with its sign or zeros.
qint64 narrowed(int dataType, qint64 n)
{
    // Values out of range wrap instead of failing: 300 as UINT8 becomes 44, and 200 as INT8
    // becomes -56. fromInteger is the counterpart that rejects them.
    switch (dataType) {
    case ConfigParam::UINT8:
        return quint8(n);
    case ConfigParam::UINT16:
        return quint16(n);
    case ConfigParam::UINT32:
        return quint32(n);
    case ConfigParam::INT8:
        return qint8(n);
    case ConfigParam::INT16:
        return qint16(n);
    case ConfigParam::INT32:
        return qint32(n);
    default:
        return 0;
    }
}

// Only the exact lowercase words change the flag. A missing attribute or other text leaves the
// member's default standing.
void readFlag(const QDomElement &e, const QString &name, bool &flag)
{
    const QString text = e.attribute(name);
    if (text == QLatin1String("true"))
        flag = true;
    else if (text == QLatin1String("false"))
        flag = false;
}

// Text that is no decimal number, or does not fit 32 signed bits, counts as 0.
qint32 readInt(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}
} // namespace

ConfigParamBase::~ConfigParamBase() = default;

PlaceHolderParam *PlaceHolderParam::fromElement(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("PlaceHolder"))
        return nullptr;
    // The caller owns the new record. Without a ByteCount the count stays -1, which toByteArray
    // turns into an empty array.
    auto *p = new PlaceHolderParam;
    if (element.hasAttribute(QStringLiteral("ByteCount")))
        p->m_byteCount = qMin(readInt(element.attribute(QStringLiteral("ByteCount"))), ConfigParam::MaxStringLength);
    return p;
}

// A negative count from the XML is kept as read, so it is raised to 0 here before it becomes an
// array size.
QByteArray PlaceHolderParam::toByteArray() const { return QByteArray(qMax(0, m_byteCount), '\0'); }

ConfigParam *ConfigParam::fromElement(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("Param"))
        return nullptr;
    auto *p = new ConfigParam;
    p->readElement(element);
    return p;
}

QVariant ConfigParam::definitionValue(const QString &text) const
{
    if (m_dataType == String)
        return text;
    // UINT32 needs the 64-bit parse: "4294967295" is beyond a signed int, so readInt would make it
    // 0. The other numeric types fit an int and are wrapped to their width afterwards.
    if (m_dataType == UINT32) {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return qlonglong(quint32(ok ? n : 0));
    }
    return qlonglong(narrowed(m_dataType, readInt(text)));
}

void ConfigParam::readElement(const QDomElement &e)
{
    auto has = [&e](const char *name) { return e.hasAttribute(QLatin1String(name)); };
    auto text = [&e](const char *name) { return e.attribute(QLatin1String(name)); };
    if (has("Address"))
        m_address = readInt(text("Address"));
    if (has("Name"))
        m_name = text("Name");
    if (has("Parition"))
        m_partition = readInt(text("Parition"));
    if (has("Um"))
        m_unit = text("Um");
    if (text("Download") == QLatin1String("false"))
        m_download = false;
    // The type has to be settled before Default, Min and Max are read, since definitionValue
    // interprets their text by it. An unknown name keeps the current type.
    const int type = dataTypeTexts.indexOf(text("DataType"));
    if (type >= 0)
        m_dataType = type;
    if (has("Default"))
        m_defaultValue = definitionValue(text("Default"));
    // Strings get no limits; assignFromText checks their length instead.
    if (m_dataType != String) {
        if (has("Min"))
            m_minimum = definitionValue(text("Min"));
        if (has("Max"))
            m_maximum = definitionValue(text("Max"));
    }
    if (has("Descrip"))
        m_description = text("Descrip");
    readFlag(e, QStringLiteral("Readable"), m_readable);
    readFlag(e, QStringLiteral("Writable"), m_writable);
    // A length beyond what an image holds would only allocate.
    if (has("StringMaxLength"))
        m_stringLength = qBound(0, readInt(text("StringMaxLength")), MaxStringLength);
    readFlag(e, QStringLiteral("isShowForTable"), m_showForTable);
    const int display = displayTypeTexts.indexOf(text("DisplayType"));
    if (display >= 0)
        m_displayType = display;
    // Options keep their document order, and both lookups take the first match, so the earlier of
    // two equal names or numbers wins.
    for (const QDomElement &list : xmlChildElements(e, QStringLiteral("ValueOptionList")))
        for (QDomElement o = list.firstChildElement(); !o.isNull(); o = o.nextSiblingElement())
            m_valueOptions << qMakePair(readInt(o.attribute(QStringLiteral("value"))), o.attribute(QStringLiteral("name")));
}

void ConfigParam::writeXml(QDomElement parent) const
{
    QDomElement e = xmlCreateElement(parent, QStringLiteral("NormalParam"));
    xmlSetAttribute(e, QStringLiteral("Name"), m_name);
    const QPair<QString, QVariant> values[] = {{QStringLiteral("ConfigValue"), m_configValue},
                                               {QStringLiteral("SetValue"), m_setValue},
                                               {QStringLiteral("DeviceValue"), m_deviceValue}};
    // Values that are not set get no attribute, so readXml leaves those members as they are. Empty
    // strings are left out too, because readXml takes an empty attribute for a missing one.
    for (const auto &v : values) {
        if (!v.second.isValid())
            continue;
        if (m_dataType == String) {
            if (!v.second.toString().isEmpty())
                xmlSetAttribute(e, v.first, v.second.toString());
        } else {
            // Numbers are saved in decimal whatever the display type, which is the form readXml
            // parses.
            xmlSetAttribute(e, v.first, QString::number(toInteger(m_dataType, v.second)));
        }
    }
}

void ConfigParam::readXml(const QDomElement &e)
{
    // The flag reports whether the attribute has text, separately from the result, because a
    // present number can still give an invalid variant: "300" for a UINT8 does. Text that is no
    // number reads as 0.
    auto read = [this, &e](const char *name, bool *present) {
        const QString text = e.attribute(QLatin1String(name));
        *present = !text.isEmpty();
        if (!*present)
            return QVariant();
        if (m_dataType == String)
            return QVariant(text);
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return fromInteger(m_dataType, ok ? n : 0);
    };
    bool present = false;
    const QVariant config = read("ConfigValue", &present);
    if (present)
        m_configValue = config;
    const QVariant set = read("SetValue", &present);
    if (present)
        m_setValue = set;
    // DeviceValue has to come after SetValue. When no set value is known by then, the device value
    // takes its place and m_deviceValue is left untouched; otherwise the two are kept apart.
    const QVariant device = read("DeviceValue", &present);
    if (present) {
        if (!m_setValue.isValid())
            m_setValue = device;
        else
            m_deviceValue = device;
    }
}

QByteArray ConfigParam::toByteArray() const
{
    // The default fills in for a value that is not configured. If that is invalid as well, a
    // number becomes zero bytes of its full width, so the offsets of later records in a block do
    // not shift.
    const QVariant source = m_configValue.isValid() ? m_configValue : m_defaultValue;
    if (m_dataType == String)
        return stringBytes(source);
    return toBytes(m_dataType, source);
}

QByteArray ConfigParam::stringBytes(const QVariant &value) const
{
    QByteArray bytes(qMax(0, m_stringLength), '\0');
    const QString text = value.toString();
    // Text longer than the field is cut, shorter text leaves the zero padding in place. With
    // length 4, "AB" gives 41 42 00 00 in hex.
    for (int i = 0; i < text.size() && i < m_stringLength; ++i) {
        const ushort c = text.at(i).unicode();
        bytes[i] = char(c < 256 ? c : 0);
    }
    return bytes;
}

qint64 ConfigParam::toInteger(int dataType, const QVariant &value)
{
    if (!isNumeric(dataType))
        return 0;
    bool ok = false;
    qint64 n = value.toLongLong(&ok);
    // The unsigned attempt catches text above the signed 64-bit range; its bits are kept and then
    // narrowed. A variant that converts neither way, such as an invalid one, counts as 0.
    if (!ok) {
        const quint64 u = value.toULongLong(&ok);
        n = ok ? qint64(u) : 0;
    }
    return narrowed(dataType, n);
}

QVariant ConfigParam::fromInteger(int dataType, qint64 n)
{
    qint64 low = 0, high = 0;
    switch (dataType) {
    case UINT8:
        high = 255;
        break;
    case UINT16:
        high = 65535;
        break;
    case UINT32:
        high = 4294967295LL;
        break;
    case INT8:
        low = -128;
        high = 127;
        break;
    case INT16:
        low = -32768;
        high = 32767;
        break;
    case INT32:
        low = -2147483648LL;
        high = 2147483647;
        break;
    default:
        return QVariant();
    }
    // The bounds are inclusive. An overflow gives an invalid variant rather than a wrapped number,
    // so 255 is accepted for UINT8 and 256 is not.
    return n < low || n > high ? QVariant() : QVariant(qlonglong(n));
}

QByteArray ConfigParam::toBytes(int dataType, const QVariant &value)
{
    if (!isNumeric(dataType))
        return QByteArray();
    const qint64 n = toInteger(dataType, value);
    const int size = configParamTypeSizes.value(dataType);
    QByteArray bytes(size, '\0');
    // The lowest byte goes first. INT16 -2 is FFFE in its low 16 bits and becomes FE FF.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((quint64(n) >> (8 * i)) & 0xff);
    return bytes;
}

QVariant ConfigParam::fromBytes(int dataType, const QByteArray &bytes)
{
    if (!isNumeric(dataType))
        return QVariant();
    const int size = configParamTypeSizes.value(dataType);
    // Too few bytes read as 0, not as an invalid value; bytes beyond the size are ignored.
    if (bytes.size() < size)
        return qlonglong(0);
    quint64 u = 0;
    for (int i = 0; i < size; ++i)
        u |= quint64(quint8(bytes[i])) << (8 * i);
    // The bytes were gathered without a sign, so narrowing restores it: FE FF gives 65534, which
    // as INT16 is -2.
    return qlonglong(narrowed(dataType, qint64(u)));
}

int ConfigParam::byteSize() const
{
    if (m_dataType == String)
        return m_stringLength;
    // A type code without an entry counts as one byte.
    return configParamTypeSizes.value(m_dataType, 1);
}

QVariant ConfigParam::textToValue(const QString &text) const
{
    // Empty text means "no value" for strings as well, so a string variant made here is never
    // empty.
    if (text.isEmpty())
        return QVariant();
    if (m_dataType == String)
        return text;
    bool ok = false;
    qint64 n = 0;
    switch (m_displayType) {
    case Enum:
        // The match is exact and case-sensitive, and a number typed in place of a name is not
        // accepted unless an option bears that name.
        for (const auto &o : m_valueOptions)
            if (o.second == text) {
                n = o.first;
                ok = true;
                break;
            }
        break;
    case DEC:
        n = text.toLongLong(&ok, 10);
        break;
    case HEX:
        // The second attempt serves negative values, which valueToText writes as 64-bit patterns.
        // For -1 it shows FFFFFFFFFFFFFFFF, which overflows the signed parse but fits the unsigned
        // one and turns back into -1.
        n = text.toLongLong(&ok, 16);
        if (!ok)
            n = qint64(text.toULongLong(&ok, 16));
        break;
    case Decimal: {
        const double d = text.toDouble(&ok);
        // The bound keeps the tenfold value inside qint64, since casting a larger double is
        // undefined. "-1.27" becomes -12.7 and is cut to -12.
        ok = ok && std::isfinite(d) && std::fabs(d * 10) < 9.2e18;
        // Tenths are cut toward zero, but 2.3 must not become 22 through its binary form.
        n = ok ? qint64(std::trunc(d * 10 + std::copysign(1e-7, d))) : 0;
        break;
    }
    case Boolean:
        ok = text == QLatin1String("False") || text == QLatin1String("True");
        n = text == QLatin1String("True") ? 1 : 0;
        break;
    case DateTime: {
        // A date and time the controller's 32-bit seconds cannot hold is no value, not 1970.
        QByteArray image;
        // checkValue returns its complaint, so an empty result means the text was accepted and the
        // image is filled.
        ok = IecType::checkValue(text, IecType::DT, 0, &image).isEmpty();
        n = ok ? fromBytes(m_dataType, image).toLongLong() : 0;
        break;
    }
    default:
        break;
    }
    // The width check applies to each numeric display type: "256" parses as DEC but gives no value
    // for UINT8.
    return ok ? fromInteger(m_dataType, n) : QVariant();
}

QString ConfigParam::valueToText(const QVariant &value) const
{
    if (!value.isValid())
        return QString();
    if (m_dataType == String)
        return value.toString();
    const qint64 n = toInteger(m_dataType, value);
    switch (m_displayType) {
    case Enum:
        for (const auto &o : m_valueOptions)
            if (o.first == n)
                return o.second;
        // A number that matches no option is shown as it is, so an unexpected value stays visible.
        return QString::number(n);
    case DEC:
        return QString::number(n);
    case HEX:
        return QString::number(quint64(n), 16).toUpper();
    case Decimal:
        // The integer counts tenths: 23 is shown as 2.3.
        return QString::number(double(n) / 10.0, 'f', 1);
    case Boolean:
        return n == 0 ? QStringLiteral("False") : n == 1 ? QStringLiteral("True") : QStringLiteral("Error_boolean");
    case DateTime: {
        if (!isUnsigned(m_dataType))
            return QString();
        // IecType takes the seconds as four little-endian bytes, so narrower unsigned types are
        // padded with zeros.
        QByteArray seconds(4, '\0');
        for (int i = 0; i < 4; ++i)
            seconds[i] = char((quint64(n) >> (8 * i)) & 0xff);
        return IecType::formatValue(seconds, IecType::DT);
    }
    default:
        return QString();
    }
}

QString ConfigParam::limitToText(const QVariant &value) const
{
    if (!value.isValid() || m_dataType == String)
        return QString();
    const qint64 n = toInteger(m_dataType, value);
    // Unlike valueToText, this shows limits of Enum and Boolean values as plain numbers, because a
    // limit need not match an option. Types without a readable limit give empty text.
    switch (m_displayType) {
    case Enum:
    case DEC:
    case Boolean:
        return QString::number(n);
    case HEX:
        return QString::number(quint64(n), 16).toUpper();
    case Decimal:
        return QString::number(double(n) / 10.0, 'f', 1);
    default:
        return QString();
    }
}

// The target changes only on success, so a refused text leaves the old value in place. Empty text
// succeeds and clears it.
bool ConfigParam::assignFromText(QVariant &target, const QString &text) const
{
    if (text.isEmpty()) {
        target = QVariant();
        return true;
    }
    const QVariant v = textToValue(text);
    if (!v.isValid())
        return false;
    if (m_dataType != String) {
        // Both limits are inclusive, and an invalid limit does not restrict. With 10 to 20, the
        // texts "10" and "20" pass and "21" is refused.
        const qint64 n = toInteger(m_dataType, v);
        if (m_minimum.isValid() && n < toInteger(m_dataType, m_minimum))
            return false;
        if (m_maximum.isValid() && n > toInteger(m_dataType, m_maximum))
            return false;
    } else if (text.size() > m_stringLength) {
        return false;
    }
    target = v;
    return true;
}

QString ConfigParam::refusal(const QString &text) const
{
    // The trial runs on a throwaway variant, so the reason comes from the very check that refuses
    // and no member changes.
    QVariant scratch;
    if (assignFromText(scratch, text))
        return QString();
    const QString shown = QLatin1Char('"') + text + QLatin1Char('"');
    if (m_dataType == String)
        return QStringLiteral("%1 has %2 characters; this value holds at most %3").arg(shown).arg(text.size()).arg(m_stringLength);
    // A second conversion separates text that cannot be read from a value that was read but lies
    // outside the limits.
    if (!textToValue(text).isValid()) {
        switch (m_displayType) {
        case Enum: {
            QStringList names;
            for (const auto &o : m_valueOptions)
                names << o.second;
            return QStringLiteral("%1 is none of the choices: %2").arg(shown, names.join(QStringLiteral(", ")));
        }
        case HEX:
            return QStringLiteral("%1 is no hexadecimal number of this value's width").arg(shown);
        case Decimal:
            return QStringLiteral("%1 is no number with one decimal that this value can hold").arg(shown);
        case Boolean:
            return QStringLiteral("%1 is neither True nor False").arg(shown);
        case DateTime: {
            QByteArray image;
            return IecType::checkValue(text, IecType::DT, 0, &image);
        }
        default:
            return QStringLiteral("%1 is no whole number of this value's width").arg(shown);
        }
    }
    const QString low = m_minimum.isValid() ? limitToText(m_minimum) : QString();
    const QString high = m_maximum.isValid() ? limitToText(m_maximum) : QString();
    if (!low.isEmpty() && !high.isEmpty())
        return QStringLiteral("%1 is outside the range %2 to %3").arg(shown, low, high);
    return !low.isEmpty() ? QStringLiteral("%1 is below the minimum %2").arg(shown, low)
                          : QStringLiteral("%1 is above the maximum %2").arg(shown, high);
}

QString ConfigParam::addressText() const
{
    // Addresses are stored from zero and shown from one: partition 4 with address 0 gives "4x1".
    // Widening before the addition keeps the largest address from overflowing.
    return QStringLiteral("%1x%2").arg(m_partition).arg(qint64(m_address) + 1);
}
