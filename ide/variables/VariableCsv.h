// The comma-separated form of a user global list: records of quoted fields
// (doubled quotes, line breaks inside quotes, LF or CRLF line ends).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Variable;
class VariableTableManager;

// The records of a text; the separator is the first ";" or "," of the header
// line. Blank lines give no record.
QList<QStringList> readCsvRecords(const QString &text);
// A field quoted when it holds the separator, a quote or a line break.
QString csvField(const QString &field, const QString &separator);

// The file text of the list's variables, header first.
QString globalListCsvText(const QList<Variable *> &variables, const QString &separator);

// Reads the records after the header into new variables of the list; on the
// first refused line the variables made so far go and the warning text is returned.
QString readGlobalListCsv(VariableTableManager &list, const QByteArray &bytes, QList<Variable *> *variables);

// "No", empty, or one to three bracketed ranges "lower..upper" with lower <= upper.
bool parseCsvArrayText(const QString &text, QList<QPair<qint32, qint32>> *ranges);
