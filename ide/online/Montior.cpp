#include "Montior.h"

#include "foundation/IecType.h"
#include "ModbusController.h"
#include "VarCsvToMap.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cfloat>
#include <cstring>
#include <cmath>
#include <limits>

Montior::Montior(ModbusController *controller, const VarCsvToMap &compiled, QObject *parent)
    : QObject(parent), controller(controller), compiled(compiled)
{
    if (controller)
        connect(controller, &ModbusController::readVarListComplete, this, &Montior::requestReturned);
}

bool Montior::linkUp() const { return controller && controller->modbusState() == ModbusWorker::Connected; }

void Montior::buildRequestList()
{
    const QList<qint32> indices = compiled.varsByIndex.keys();
    values.clear();
    for (qint32 index : indices)
        values.insert(index, MonitorValue());
}

void Montior::requestVariableValues(const QList<int> &indices)
{
    if (!linkUp())
        return;
    const auto &table = compiled.varsByIndex;
    OnlineVarRequestList request;
    for (int index : indices) {
        MonitorValue &entry = values[index];
        if (entry.pending)
            continue;
        entry.pending = true;
        request.append(qMakePair(index, int(table.value(index).type)));
    }
    if (!request.isEmpty())
        controller->readVarList(request);
}

void Montior::requestReturned(bool success, OnlineVarValueMap varValueMap)
{
    Q_UNUSED(success);
    QList<int> changed;
    for (auto it = varValueMap.constBegin(); it != varValueMap.constEnd(); ++it) {
        const bool known = values.contains(it.key());
        MonitorValue &entry = values[it.key()];
        const MonitorValue before = entry;
        entry.pending = false;
        entry.failed = !it.value().first;
        if (it.value().first)
            entry.text = it.value().second;
        if (!known || entry.failed != before.failed || entry.text != before.text)
            changed.append(it.key());
    }
    if (!changed.isEmpty())
        emit valuesChanged(changed);
}

int Montior::writeVariableValue(int index, const QString &valueText)
{
    if (!linkUp())
        return -1;
    const auto &table = compiled.varsByIndex;
    const auto it = table.constFind(index);
    if (it == table.constEnd())
        return -1;
    QByteArray image;
    // A text that is no value of the type must not reach the controller as 0.
    if (!valueImage(valueText, it.value().type, &image))
        return -1;
    controller->writeVar(uint(index), uchar(it.value().type), 0, image);
    return 0;
}

MonitorValue Montior::valueOf(int index) const
{
    const auto it = values.constFind(index);
    if (it == values.constEnd()) {
        MonitorValue missing;
        missing.missing = true;
        return missing;
    }
    return it.value();
}

namespace {

// Whole-text integer literal: optional sign, decimal or 2#, 8#, 16# digits, underscores between digits.
bool parseInteger(const QString &text, bool allowSign, qint64 *sign, quint64 *magnitude)
{
    static const QRegularExpression form(
        QStringLiteral("^([+-]?)(?:(2|8|16)#([0-9A-Fa-f](?:_?[0-9A-Fa-f])*)|([0-9](?:_?[0-9])*))$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    *sign = m.captured(1) == QLatin1String("-") ? -1 : 1;
    if (!allowSign && *sign < 0)
        return false;
    const int base = m.captured(2).isEmpty() ? 10 : m.captured(2).toInt();
    QString digits = m.captured(2).isEmpty() ? m.captured(4) : m.captured(3);
    digits.remove(QLatin1Char('_'));
    bool ok = false;
    *magnitude = digits.toULongLong(&ok, base);
    return ok;
}

QString withoutPrefix(const QString &text, const QStringList &prefixes)
{
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash > 0 && prefixes.contains(text.left(hash).toUpper()))
        return text.mid(hash + 1);
    return text;
}

QByteArray littleEndian(quint64 v, int width)
{
    QByteArray out(width, '\0');
    for (int i = 0; i < width; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

bool Montior::valueImage(const QString &input, int type, QByteArray *image)
{
    const QString text = input.trimmed();
    const QString typeName = IecType::typeToString(type);
    switch (type) {
    case IecType::BOOL: {
        const QString v = withoutPrefix(text, {QStringLiteral("BOOL")}).toUpper();
        if (v != QLatin1String("TRUE") && v != QLatin1String("FALSE") && v != QLatin1String("1") && v != QLatin1String("0"))
            return false;
        *image = QByteArray(1, char(v == QLatin1String("TRUE") || v == QLatin1String("1") ? 1 : 0));
        return true;
    }
    case IecType::SINT:
    case IecType::INT:
    case IecType::DINT:
    case IecType::LINT:
    case IecType::USINT:
    case IecType::UINT:
    case IecType::UDINT:
    case IecType::ULINT:
    case IecType::BYTE:
    case IecType::WORD:
    case IecType::DWORD:
    case IecType::LWORD: {
        const bool isSigned = type == IecType::SINT || type == IecType::INT || type == IecType::DINT || type == IecType::LINT;
        const int width = IecType::typeSize(type);
        qint64 sign = 1;
        quint64 magnitude = 0;
        if (!parseInteger(withoutPrefix(text, {typeName}), isSigned, &sign, &magnitude))
            return false;
        const int bits = 8 * width;
        if (isSigned) {
            const quint64 maxPositive = (quint64(1) << (bits - 1)) - 1;
            if (sign > 0 ? magnitude > maxPositive : magnitude > maxPositive + 1)
                return false;
            const quint64 raw = sign > 0 ? magnitude : quint64(0) - magnitude;
            *image = littleEndian(raw, width);
        } else {
            if (bits < 64 && magnitude > (quint64(1) << bits) - 1)
                return false;
            *image = littleEndian(magnitude, width);
        }
        return true;
    }
    case IecType::REAL:
    case IecType::LREAL: {
        QString v = withoutPrefix(text, {typeName});
        v.remove(QLatin1Char('_'));
        static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
        if (!form.match(v).hasMatch())
            return false;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        if (type == IecType::REAL) {
            if (std::fabs(d) > double(FLT_MAX))
                return false;
            const float f = float(d);
            quint32 bitsValue;
            std::memcpy(&bitsValue, &f, 4);
            *image = littleEndian(bitsValue, 4);
        } else {
            quint64 bitsValue;
            std::memcpy(&bitsValue, &d, 8);
            *image = littleEndian(bitsValue, 8);
        }
        return true;
    }
    case IecType::STRING: {
        QString v = input;
        if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
            v = v.mid(1, v.size() - 2);
        const QByteArray bytes = v.toLatin1();
        if (bytes.size() > 126 || QString::fromLatin1(bytes) != v)
            return false;
        QByteArray out(127, '\0');
        out[0] = char(bytes.size());
        std::memcpy(out.data() + 1, bytes.constData(), size_t(bytes.size()));
        *image = out;
        return true;
    }
    case IecType::TIME:
    case IecType::DATE:
    case IecType::TOD:
    case IecType::DT: {
        static const QRegularExpression form(
            QStringLiteral("^(T|TIME|D|DATE|TOD|TIME_OF_DAY|DT|DATE_AND_TIME)#(.*[0-9].*)$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = form.match(text);
        if (!m.hasMatch())
            return false;
        const QByteArray literal = IecType::parseLiteral(text);
        static const QRegularExpression zeros(QStringLiteral("^[^1-9]*$"));
        if (IecType::bytesToUInt32(literal) == 0 && !zeros.match(m.captured(2)).hasMatch())
            return false;
        *image = IecType::valueToBytes(text, type);
        return !image->isEmpty();
    }
    default:
        return false;
    }
}
