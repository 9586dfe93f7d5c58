/*
 * Free functions that work on their arguments and keep almost nothing between calls. The DOM
 * helpers take const nodes yet change the tree, because a QDomNode is a handle and its copy refers
 * to the same node; the typed attribute setters all go through xmlSetAttribute(). The folder paths
 * are built on productTitle(), and the LCD font is loaded from resources that have to be
 * registered first. waitMs() runs the event loop, so other code can run before it returns.
 */
#include "Utils.h"

#include <QApplication>
#include <QCompleter>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QDomAttr>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <quazip/quazip.h>

void initFoundationResources()
{
    // The static local runs the lambda on the first call only. Resources linked in from a static
    // library are not registered by themselves, hence the explicit macro.
    static const bool done = [] {
        Q_INIT_RESOURCE(foundation);
        return true;
    }();
    Q_UNUSED(done);
}

QDomElement xmlCreateElement(const QDomNode &parent, const QString &tag)
{
    // A non-const handle to the same node, needed because appendChild() is not const.
    QDomNode p = parent;
    QDomElement e = p.ownerDocument().createElement(tag);
    p.appendChild(e);
    return e;
}

// Looks at the very first node only: when that is a comment or text the result is null, even if an
// element follows.
QDomElement xmlFirstChildElement(const QDomNode &parent) { return parent.firstChild().toElement(); }

QDomElement xmlFindChildElement(const QDomNode &parent, const QString &tag)
{
    for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement() && n.toElement().tagName() == tag)
            return n.toElement();
    }
    return QDomElement();
}

QDomElement xmlFindChildElementByAttribute(
    const QDomNode &parent, const QString &tag, const QString &attrName, const QString &value)
{
    for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            continue;
        const QDomElement e = n.toElement();
        // attribute() gives an empty text for a missing attribute, so an empty value also finds an
        // element that lacks it.
        if (e.tagName() == tag && e.attribute(attrName) == value)
            return e;
    }
    return QDomElement();
}

QList<QDomElement> xmlChildElements(const QDomNode &parent, const QString &tag)
{
    QList<QDomElement> result;
    for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement() && n.toElement().tagName() == tag)
            result.append(n.toElement());
    }
    return result;
}

void xmlRemoveChildren(const QDomNode &node)
{
    QDomNode p = node;
    for (QDomNode n = p.lastChild(); !n.isNull();) {
        // Fetched before the removal, since a removed node no longer has siblings to go on from.
        // Text and comments stay in place.
        QDomNode prev = n.previousSibling();
        if (n.isElement())
            p.removeChild(n);
        n = prev;
    }
}

void xmlRemoveChildrenFreedLater(const QDomNode &node, QObject *context)
{
    QDomNode p = node;
    QDomNode removed = p.ownerDocument().createElement(QStringLiteral("removed"));
    for (QDomNode n = p.firstChild(); !n.isNull();) {
        QDomNode next = n.nextSibling();
        // appendChild() takes the node out of its old parent, so the elements leave the tree at
        // once and only their freeing is put off.
        if (n.isElement())
            removed.appendChild(n);
        n = next;
    }
    // The lambda's copy becomes the last handle on the holder once this function returns;
    // resetting it in the event loop frees the whole subtree there.
    if (removed.hasChildNodes())
        QTimer::singleShot(0, context, [removed]() mutable { removed = QDomNode(); });
}

QDomDocument xmlEmptiedCopy(const QDomElement &element)
{
    QDomDocument scratch;
    QDomElement copy = scratch.createElement(element.tagName());
    scratch.appendChild(copy);
    // The nodes belong to another document, so they are imported as deep copies; the source
    // element is left as it was.
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling())
        if (!n.isElement())
            copy.appendChild(scratch.importNode(n, true));
    return scratch;
}

void xmlRemoveChildrenByTag(const QDomNode &parent, const QString &tag)
{
    QDomNode p = parent;
    for (QDomNode n = p.lastChild(); !n.isNull();) {
        QDomNode prev = n.previousSibling();
        if (n.isElement() && n.toElement().tagName() == tag)
            p.removeChild(n);
        n = prev;
    }
}

void xmlRemoveAttributes(const QDomElement &element)
{
    QDomElement e = element;
    const QDomNamedNodeMap attrs = e.attributes();
    QStringList names;
    // The map follows the element's live attributes, so the names are collected first; removing
    // while walking it would shift the positions.
    for (int i = 0; i < attrs.count(); ++i)
        names.append(attrs.item(i).nodeName());
    for (int i = names.size() - 1; i >= 0; --i)
        e.removeAttribute(names.at(i));
}

void xmlClearElement(const QDomElement &element)
{
    // Only child elements go; text and comments directly under the element survive the clearing.
    xmlRemoveChildren(element);
    xmlRemoveAttributes(element);
}

void xmlSetAttribute(const QDomElement &element, const QString &name, const QString &value)
{
    QDomElement e = element;
    // Qt 5 adds a second node of the same name instead of replacing it.
    e.removeAttribute(name);
    QDomAttr attr = e.ownerDocument().createAttribute(name);
    attr.setValue(value);
    e.setAttributeNode(attr);
}

void xmlSetIntAttribute(const QDomElement &element, const QString &name, qint32 value)
{
    xmlSetAttribute(element, name, QString::number(value));
}

void xmlSetDoubleAttribute(const QDomElement &element, const QString &name, double value)
{
    // %g keeps six significant digits and may switch to an exponent: 1234567 is stored as
    // 1.23457e+06. The decimal sign is a point whatever the locale.
    xmlSetAttribute(element, name, QString::asprintf("%g", value));
}

const QString XhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");

// The document is passed by value, but the copy shares its tree, so the caller's document gets the
// attribute. An empty document is left alone.
void ensureXhtmlNamespace(QDomDocument document)
{
    QDomElement root = document.documentElement();
    if (!root.isNull() && !root.hasAttribute(QStringLiteral("xmlns:xhtml")))
        root.setAttribute(QStringLiteral("xmlns:xhtml"), XhtmlNamespace);
}

void xmlAppendText(const QDomNode &node, const QString &text)
{
    QDomNode n = node;
    n.appendChild(n.ownerDocument().createTextNode(text));
}

int xmlGetBoolAttribute(const QDomElement &element, const QString &name)
{
    // The result is a three-way code in which 0 means true, so it must not be tested like a bool.
    if (!element.hasAttribute(name))
        return 2;
    return element.attribute(name).toLower() == QLatin1String("true") ? 0 : 1;
}

void xmlSetBoolAttribute(const QDomElement &element, const QString &name, bool value)
{
    xmlSetAttribute(element, name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool isValidIdentifier(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // "$" would also accept a final line feed.
    return !text.endsWith(QLatin1Char('\n')) && re.match(text).hasMatch();
}

bool isValidIdentifierWithIndex(const QString &text)
{
    // At most one index, decimal digits only: axis[3] passes, while axis[], axis[i] and axis[1][2]
    // do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\[[0-9]+\\])?$"));
    return !text.endsWith(QLatin1Char('\n')) && re.match(text).hasMatch();
}

// Changes the caller's text and returns whether nothing is left of it; isBlank() therefore works
// on a copy.
bool stripAllWhitespace(QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : qAsConst(text)) {
        if (!c.isSpace())
            out.append(c);
    }
    text = out;
    return text.isEmpty();
}

bool isBlank(const QString &text)
{
    QString copy = text;
    return stripAllWhitespace(copy);
}

void stripTrailingDigits(QString &text)
{
    // Only ASCII digits count: Motor12 becomes Motor, and a text of digits alone becomes empty.
    int end = text.size();
    while (end > 0 && text.at(end - 1) >= QLatin1Char('0') && text.at(end - 1) <= QLatin1Char('9'))
        --end;
    text.truncate(end);
}

bool isQuoted(const QString &text) { return text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')); }

// Drops the first and last character without looking at them, so callers should ask isQuoted()
// first.
QString unquote(const QString &text)
{
    if (text.size() < 2)
        return QString();
    return text.mid(1, text.size() - 2);
}

QString quoteCsvField(const QString &field, const QString &separator)
{
    // An empty separator is ruled out first, because contains() is true for an empty text and
    // every field would be quoted.
    const bool needsQuotes = (!separator.isEmpty() && field.contains(separator)) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return field;
    QString out = field;
    // Inner quotes are doubled, so a"b is written as "a""b", the form splitCsvFields() reads back.
    out.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

static QChar csvSeparatorOf(const QString &line)
{
    const int semi = line.indexOf(QLatin1Char(';'));
    const int comma = line.indexOf(QLatin1Char(','));
    // Whichever of the two comes first decides for the whole line: a;b,c splits into a and b,c.
    if (semi >= 0 && (comma < 0 || semi < comma))
        return QLatin1Char(';');
    return QLatin1Char(',');
}

QStringList splitCsvFields(const QString &line)
{
    QStringList fields;
    // A line with neither separator gives an empty list, not a list of one field.
    if (!line.contains(QLatin1Char(';')) && !line.contains(QLatin1Char(',')))
        return fields;
    const QChar sep = csvSeparatorOf(line);
    const int n = line.size();
    int i = 0;
    while (true) {
        QString field;
        if (i < n && line.at(i) == QLatin1Char('"')) {
            // Quoted field: a doubled quote stands for one; text after the
            // closing quote up to the separator is kept as it is.
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = line.at(i);
                if (c == QLatin1Char('"')) {
                    // A doubled quote must be tested before the closing one: "a""b";c gives a"b
                    // and c.
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                        field.append(c);
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field.append(c);
                ++i;
            }
            if (!closed)
                return fields; // an open quoted field at the end of the line is dropped
            while (i < n && line.at(i) != sep)
                field.append(line.at(i++));
        } else {
            while (i < n && line.at(i) != sep)
                field.append(line.at(i++));
        }
        fields.append(field);
        if (i >= n)
            break;
        ++i; // the separator; a separator at the end gives an empty last field
        if (i == n) {
            fields.append(QString());
            break;
        }
    }
    return fields;
}

QString currentDateTimeText()
{
    // Day and month names follow the system's language, so the text is for display rather than for
    // parsing.
    return QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM dd HH:mm:ss yyyy"));
}

QLineEdit *createCompleterLineEdit(const QStringList &words, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    // The completer belongs to parent, not to the edit, and lives on until parent goes.
    auto *completer = new QCompleter(words, parent);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    edit->setCompleter(completer);
    return edit;
}

// The title ends in a space and is also the folder name in the paths below, so changing it moves
// those folders.
QString productTitle() { return QStringLiteral("NorvaltPLC Studio "); }

QString appDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + productTitle();
}

QString documentsProjectDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + productTitle();
}

QString modbusDevicesDir() { return appDataDir() + QStringLiteral("/devices/modbusDevices"); }

// A folder at this path counts as existing too.
bool fileExists(const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); }

bool isDirEmpty(const QString &path)
{
    const QDir dir(path);
    if (!dir.exists())
        return true;
    // Hidden entries are not listed, so a folder holding nothing else counts as empty.
    return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
}

bool isDirMissingOrEmpty(const QString &path)
{
    // An empty path must be caught here, since QDir takes it as the current folder.
    if (path.isEmpty() || !QDir(path).exists())
        return true;
    return isDirEmpty(path);
}

bool dirContainsFile(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    // Comparing with the listing keeps the match case-sensitive even where the file system is not;
    // hidden and system files are included.
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System).contains(fileName, Qt::CaseSensitive);
}

bool isInvalidZip(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return true;
    // An archive that opens but has no entry is invalid as well; the entries' contents are not
    // checked.
    const bool hasEntry = zip.goToFirstFile();
    zip.close();
    return !hasEntry;
}

QFont appFont()
{
    QFont font = QApplication::font();
    font.setWeight(QFont::Normal);
    return font;
}

QString lcdFontResource(int fontType)
{
    switch (fontType) {
    case 0:
        return QStringLiteral(":/fonts/ResFont/EPW_6_8.ttf");
    case 2:
        return QStringLiteral(":/fonts/ResFont/EPW_8_16.ttf");
    default:
        return QStringLiteral(":/fonts/ResFont/msgothic.ttc");
    }
}

QString loadLcdFontFamily(int fontType)
{
    // Must come before the font is added, as its path lies inside the resources.
    initFoundationResources();
    const int id = QFontDatabase::addApplicationFont(lcdFontResource(fontType));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning() << "load font fail!";
        return QString();
    }
    return families.first();
}

// Packs the picture in bands of eight rows, one byte per column, with the top row in bit 0. A 128
// x 64 picture gives 8 bands and 1024 bytes. A null picture gives an empty array.
QByteArray imageToLcdBitmap(const QImage &image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return QByteArray();
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    // Rounds up: a height of 12 gives two bands, and in the second one rows 12 to 15 lie below the
    // picture and set bits 4 to 7.
    const int bands = h / 8 + (h % 8 ? 1 : 0);
    QByteArray out;
    out.reserve(w * bands);
    for (int b = 0; b < bands; ++b) {
        QByteArray row(w, '\0');
        for (int x = 0; x < w; ++x) {
            quint8 byte = 0;
            for (int k = 0; k < 8; ++k) {
                const int y = 8 * b + k;
                // Rows below the picture read as dark; the controller never draws them.
                if (y >= h) {
                    byte |= quint8(1u << k);
                    continue;
                }
                const QRgb px = img.pixel(x, y);
                // A pixel is dark when its channels average below 127; a fully transparent one
                // counts as light whatever its colour.
                if (qAlpha(px) != 0 && qRed(px) + qGreen(px) + qBlue(px) < 381)
                    byte |= quint8(1u << k);
            }
            row[x] = char(byte);
        }
        out.append(row);
    }
    return out;
}

// Events, user input included, are handled during the wait, so the caller must expect its own
// state to change or itself to be called again.
void waitMs(int ms)
{
    if (ms <= 0)
        return;
    QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    // Sleep in the event loop instead of spinning; wake at least every 100 ms.
    while (!deadline.hasExpired()) {
        // 250 ms is waited as 100, 100 and 50; the lower bound of 1 below covers a deadline that
        // passes just after the loop's test.
        const qint64 slice = qMin<qint64>(deadline.remainingTime(), 100);
        QEventLoop loop;
        QTimer::singleShot(int(qMax<qint64>(slice, 1)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::AllEvents);
    }
}
