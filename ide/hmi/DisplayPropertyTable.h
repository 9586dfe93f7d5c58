// The display's shared name tables: property keys with their ids and labels,
// the item kind names and the page naming messages.
#pragma once

#include <QMap>
#include <QString>

enum DisplayPropertyId {
    PropX = 1,
    PropY = 2,
    PropItemName = 4,
    PropBorderPoint = 5,
    PropText = 6,
    PropFont = 7,
    PropFontType = 8,
    PropCharCount = 9,
    PropVariable = 10,
    PropDataType = 11,
    PropPictureWidth = 12,
    PropPictureHeight = 13,
    PropFormat = 14,
    PropFormatType = 15,
    PropAlignment = 16,
    PropImageList = 17,
    PropImageOrText = 18,
    PropWrAccess = 19,
    PropVisibleItem = 20,
    PropAction = 21,
    PropActionPar = 22,
    PropStrList = 23
};

extern const QMap<QString, QString> propertyLabelByKey;
extern const QMap<QString, int> propertyIdByKey;
extern const QMap<int, QString> itemKindNames;
extern const QMap<int, QString> namingErrorTexts;

// The key of an id; empty when none has it.
QString propertyKeyOfId(int id);
// The first key (in key order) with the label; empty when none has it.
QString propertyKeyOfLabel(const QString &label);
