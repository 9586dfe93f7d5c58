// Free helpers shared by every part of the IDE: DOM access, names and text,
// CSV fields, folders, fonts, LCD bitmaps and a GUI-friendly wait.
// The shared tables and the build's error state are declared here too.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "CompileErrors.h"
#include "SharedTables.h"

class QLineEdit;
class QObject;
class QWidget;

// DOM helpers: direct children only.
QDomElement xmlCreateElement(const QDomNode &parent, const QString &tag);
QDomElement xmlFirstChildElement(const QDomNode &parent);
QDomElement xmlFindChildElement(const QDomNode &parent, const QString &tag);
QDomElement xmlFindChildElementByAttribute(
    const QDomNode &parent, const QString &tag, const QString &attrName, const QString &value);
QList<QDomElement> xmlChildElements(const QDomNode &parent, const QString &tag);
void xmlRemoveChildren(const QDomNode &node);
// The same, the removed elements freed once `context`'s thread is back in its event loop:
// freeing a large body is as slow as building it, and a save before a build waits for neither.
void xmlRemoveChildrenFreedLater(const QDomNode &node, QObject *context);
void xmlRemoveChildrenByTag(const QDomNode &parent, const QString &tag);
// A document of its own whose root has element's tag and holds what element holds but its
// elements: what xmlRemoveChildren leaves, for a writer to write the rest into.
QDomDocument xmlEmptiedCopy(const QDomElement &element);
void xmlRemoveAttributes(const QDomElement &element);
void xmlClearElement(const QDomElement &element);
void xmlSetAttribute(const QDomElement &element, const QString &name, const QString &value);
void xmlSetIntAttribute(const QDomElement &element, const QString &name, qint32 value);
void xmlSetDoubleAttribute(const QDomElement &element, const QString &name, double value);
// Comments are written as xhtml:p: a document without the prefix's declaration would not parse again.
extern const QString XhtmlNamespace;
// Declares the XHTML prefix on the document root when it is missing.
void ensureXhtmlNamespace(QDomDocument document);
void xmlAppendText(const QDomNode &node, const QString &text);
// 0 when the attribute reads "true" (any case), 1 for any other value, 2 when missing.
int xmlGetBoolAttribute(const QDomElement &element, const QString &name);
void xmlSetBoolAttribute(const QDomElement &element, const QString &name, bool value);

// Names and text.
bool isValidIdentifier(const QString &text);
bool isValidIdentifierWithIndex(const QString &text);
bool stripAllWhitespace(QString &text);
// True when the text holds nothing but white space.
bool isBlank(const QString &text);
void stripTrailingDigits(QString &text);
bool isQuoted(const QString &text);
QString unquote(const QString &text);
QString quoteCsvField(const QString &field, const QString &separator);
QStringList splitCsvFields(const QString &line);
QString currentDateTimeText();
QLineEdit *createCompleterLineEdit(const QStringList &words, QWidget *parent);

// Application folders and file tests.
QString productTitle();
QString appDataDir();
QString documentsProjectDir();
QString modbusDevicesDir();
bool fileExists(const QString &path);
bool isDirEmpty(const QString &path);
bool isDirMissingOrEmpty(const QString &path);
bool dirContainsFile(const QString &folder, const QString &fileName);
bool isInvalidZip(const QString &path);

// Registers the foundation's resources (fonts, busy animation); safe to call often.
void initFoundationResources();

// Fonts.
QFont appFont();
QString loadLcdFontFamily(int fontType);
QString lcdFontResource(int fontType);

// Pictures and waiting.
QByteArray imageToLcdBitmap(const QImage &image);
void waitMs(int ms);
