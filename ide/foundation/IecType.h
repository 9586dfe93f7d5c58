// The elementary IEC 61131-3 types as the online link sees them: numbering,
// widths, literal texts, value images and the reserved words of the language.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// Value image of STRING: length byte (0 to 126), then 126 character bytes.
struct IEC_STRING
{
    qint8 len;
    quint8 body[126];
};
static_assert(sizeof(IEC_STRING) == 127, "IEC_STRING is a 127-byte record");

// Generic type hierarchy: name -> parent group, in ascending name order.
extern const QMap<QString, QString> iecTypeHierarchy;

class IecType : public QObject
{
    Q_OBJECT
public:
    enum IEC_TYPE {
        REAL = 0,
        LREAL = 1,
        SINT = 2,
        INT = 3,
        DINT = 4,
        LINT = 5,
        USINT = 6,
        UINT = 7,
        UDINT = 8,
        ULINT = 9,
        TIME = 10,
        BYTE = 11,
        WORD = 12,
        DWORD = 13,
        LWORD = 14,
        BOOL = 15,
        STRING = 16,
        DATE = 17,
        TOD = 18,
        DT = 19,
        UNKNOWN = 20
    };
    Q_ENUM(IEC_TYPE)

    // Names and widths.
    static QString typeToString(int type);
    static IEC_TYPE stringToType(const QString &name);
    static int typeSize(int type);

    // Value image -> literal text; null text for a type outside 0 to 19.
    static QString formatValue(const QByteArray &value, int type);
    // Literal text -> value image; empty for a type outside 0 to 19. Never fails.
    static QByteArray valueToBytes(const QString &text, int type);
    // TIME, TOD, DATE or DT literal -> 4 bytes little-endian; 0 when none fits.
    static QByteArray parseLiteral(const QString &text);
    // A value a user typed -> the image the controller holds for it. Empty when the type
    // holds it (the image is set), else why not, in words (the image is left alone).
    // stringBytes: the most bytes a STRING takes, its declared length (at most 126).
    static QString checkValue(const QString &text, int type, int stringBytes, QByteArray *image);
    // The bytes a declared type text gives a STRING ("STRING" 126, "STRING[10]" and
    // "STRING(10)" 10); -1 for any other type text.
    static int declaredStringBytes(const QString &typeText);

    static IEC_STRING toIecString(const QString &text);
    static QString fromIecString(const IEC_STRING &value);
    static IEC_STRING bytesToIecString(const QByteArray &bytes);
    static QByteArray iecStringToBytes(const IEC_STRING &value);
    static quint32 bytesToUInt32(const QByteArray &bytes);
    // The lowest width bytes of v, little-endian: a value image.
    static QByteArray littleEndian(quint64 v, int width);

    // Decimals of REAL and LREAL texts; the shell keeps it in step with the
    // setting "float/lastDeicmalNum". Read from any thread.
    static void setFloatDecimals(int decimals);
    static int floatDecimals();

    // Reserved words, built afresh at every call.
    static QStringList pouBlockStartKeywords();
    static QStringList pouBlockEndKeywords();
    static QStringList pouKeywords(const QString &extra = QString());
    static QStringList typeBlockStartKeywords();
    static QStringList typeBlockEndKeywords();
    static QStringList typeKeywords();
    static QStringList varBlockStartKeywords();
    static QStringList varBlockEndKeywords();
    static QStringList varKeywords();
    static QStringList configBlockStartKeywords();
    static QStringList configBlockEndKeywords();
    static QStringList configKeywords();
    static QStringList sfcBlockStartKeywords();
    static QStringList sfcBlockEndKeywords();
    static QStringList sfcKeywords();
    static QStringList ilKeywords();
    static QStringList stBlockStartKeywords();
    static QStringList stBlockEndKeywords();
    static QStringList stKeywords();
    static QStringList blockStartKeywords();
    static QStringList blockEndKeywords();
    static QStringList iecKeywords(const QString &extra = QString());

private:
    IecType() = delete;
};

// printf into the 126-byte character area of an IEC_STRING (at most 125
// characters and a zero byte); returns the length of the complete text.
int formatToBuffer(char *area126, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
