// Constants of the block library shared by the catalogue, the standard-function
// table and the library pane.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

extern const QMap<QString, QString> pinTypeByName;
extern const QMap<QString, QString> pinDescriptionByName;
extern const QString basicTypeConversionCategory;
// Type group -> concrete types, in order.
extern const QList<QPair<QString, QStringList>> typeGroups;
// Row -> (source groups, destination groups).
extern const QList<QPair<QStringList, QStringList>> conversionRows;
extern const QMap<QString, QString> bcdTypes;

QStringList typesOfGroup(const QString &group);
