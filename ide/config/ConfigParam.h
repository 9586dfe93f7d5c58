// The definition record of one controller parameter, shared by the system
// parameters and the commissioning page: its XML forms, the conversions between
// text, value and little-endian bytes by data and display type, and its range
// check. PlaceHolderParam reserves bytes of a block without a value.
#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class ConfigParamBase
{
public:
    virtual ~ConfigParamBase();
    // The bytes of the record in its section's block of the configuration image.
    virtual QByteArray toByteArray() const = 0;
    // True when the record has no configured value.
    virtual bool isNull() const = 0;
};

class PlaceHolderParam : public ConfigParamBase
{
public:
    // Null for an element that is not a "PlaceHolder".
    static PlaceHolderParam *fromElement(const QDomElement &element);
    QByteArray toByteArray() const override;
    bool isNull() const override { return true; }
    qint32 byteCount() const { return m_byteCount; }

private:
    qint32 m_byteCount = -1;
};

class ConfigParam : public ConfigParamBase
{
public:
    enum DataType { UINT8 = 0, UINT16 = 1, UINT32 = 2, INT8 = 3, INT16 = 4, INT32 = 5, String = 6 };
    enum DisplayType { Enum = 0, DEC = 1, HEX = 2, Decimal = 3, Boolean = 4, StringDisplay = 5, DateTime = 6 };
    // No block may exceed what a configuration image holds.
    static constexpr int MaxStringLength = 32768;

    // Null for an element that is not a "Param".
    static ConfigParam *fromElement(const QDomElement &element);
    void readElement(const QDomElement &element);

    // The saved values: one "NormalParam" element.
    void writeXml(QDomElement parent) const;
    void readXml(const QDomElement &element);

    QByteArray toByteArray() const override;
    bool isNull() const override { return !m_configValue.isValid(); }

    static qint64 toInteger(int dataType, const QVariant &value);
    static QVariant fromInteger(int dataType, qint64 integer);
    static QByteArray toBytes(int dataType, const QVariant &value);
    static QVariant fromBytes(int dataType, const QByteArray &bytes);

    int byteSize() const;
    QVariant textToValue(const QString &text) const;
    QString valueToText(const QVariant &value) const;
    QString limitToText(const QVariant &value) const;
    bool assignFromText(QVariant &target, const QString &text) const;
    // Why assignFromText refuses the text, in words; empty when it takes it.
    QString refusal(const QString &text) const;
    bool setConfigValue(const QString &text) { return assignFromText(m_configValue, text); }
    bool setSetValue(const QString &text) { return assignFromText(m_setValue, text); }
    QString setValueText() const { return valueToText(m_setValue); }
    QString deviceValueText() const { return valueToText(m_deviceValue); }
    QString configValueText() const { return valueToText(m_configValue); }
    QString defaultValueText() const { return valueToText(m_defaultValue); }
    QString minText() const { return limitToText(m_minimum); }
    QString maxText() const { return limitToText(m_maximum); }
    QString addressText() const;
    int monitorKey() const { return m_partition * 65536 + m_address; }

    int dataType() const { return m_dataType; }
    int displayType() const { return m_displayType; }
    QVariant setValue() const { return m_setValue; }
    QVariant deviceValue() const { return m_deviceValue; }
    void setDeviceValue(const QVariant &value) { m_deviceValue = value; }
    QVariant configValue() const { return m_configValue; }
    void setConfigValueDirect(const QVariant &value) { m_configValue = value; }
    QVariant defaultValue() const { return m_defaultValue; }
    bool download() const { return m_download; }
    QVariant maximum() const { return m_maximum; }
    QVariant minimum() const { return m_minimum; }
    qint32 stringLength() const { return m_stringLength; }
    bool showForTable() const { return m_showForTable; }
    qint32 address() const { return m_address; }
    qint32 partition() const { return m_partition; }
    QString name() const { return m_name; }
    QString unit() const { return m_unit; }
    QString description() const { return m_description; }
    bool readable() const { return m_readable; }
    bool writable() const { return m_writable; }
    QList<QPair<qint32, QString>> valueOptions() const { return m_valueOptions; }

    // The fields of a record made without a definition element (the IO channels of the
    // commissioning page).
    void setName(const QString &name) { m_name = name; }
    void setAddress(qint32 address) { m_address = address; }
    void setPartition(qint32 partition) { m_partition = partition; }
    void setDataType(int dataType) { m_dataType = dataType; }
    void setUnit(const QString &unit) { m_unit = unit; }
    void setDescription(const QString &description) { m_description = description; }
    void setWritable(bool on) { m_writable = on; }
    void setLimits(const QVariant &minimum, const QVariant &maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void setSetValueDirect(const QVariant &value) { m_setValue = value; }
    // The bytes of a "String" value as the controller holds them: string-length bytes, one per
    // character (0 above 255), zero-padded.
    QByteArray stringBytes(const QVariant &value) const;

private:
    QVariant definitionValue(const QString &text) const;

    int m_dataType = UINT8;
    QVariant m_setValue;
    QVariant m_deviceValue;
    QVariant m_configValue;
    QVariant m_defaultValue;
    bool m_download = true;
    QVariant m_maximum;
    QVariant m_minimum;
    qint32 m_stringLength = 128;
    bool m_showForTable = true;
    int m_displayType = DEC;
    qint32 m_address = -1;
    qint32 m_partition = 4;
    QString m_name;
    QString m_unit;
    QString m_description;
    bool m_readable = true;
    bool m_writable = false;
    QList<QPair<qint32, QString>> m_valueOptions;
};

// Byte sizes of the numeric data types (code -> size).
extern const QMap<int, int> configParamTypeSizes;
