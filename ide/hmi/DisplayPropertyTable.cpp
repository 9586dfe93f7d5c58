/*
 * Holds the constant tables that tie a display property's key to its label and its numeric id,
 * along with texts for item kinds and naming errors. Callers read the maps directly to go from key
 * to label or id, while the two functions go the other way by scanning values. A label is
 * therefore turned into an id in two steps, through its key. The maps are global objects filled
 * during static initialisation, so static initialisers in other source files can't rely on them
 * being ready.
 */
#include "DisplayPropertyTable.h"

// Labels are not unique: "font" and "fontType" both show "Font". QMap sorts by key, so the order
// of the entries here has no effect on iteration.
const QMap<QString, QString> propertyLabelByKey = {
    {QStringLiteral("x"), QStringLiteral("X")},
    {QStringLiteral("y"), QStringLiteral("Y")},
    {QStringLiteral("z"), QStringLiteral("Z")},
    {QStringLiteral("itemName"), QStringLiteral("Name")},
    {QStringLiteral("borderPoint"), QStringLiteral("Border point")},
    {QStringLiteral("text"), QStringLiteral("Text")},
    {QStringLiteral("font"), QStringLiteral("Font")},
    {QStringLiteral("fontType"), QStringLiteral("Font")},
    {QStringLiteral("charCount"), QStringLiteral("Number of chars")},
    {QStringLiteral("variable"), QStringLiteral("Variable")},
    {QStringLiteral("dataType"), QStringLiteral("Data Type")},
    {QStringLiteral("pictureWidth"), QStringLiteral("Width")},
    {QStringLiteral("pictureHeight"), QStringLiteral("Height")},
    {QStringLiteral("format"), QStringLiteral("Format")},
    {QStringLiteral("formatType"), QStringLiteral("Format Type")},
    {QStringLiteral("alignment"), QStringLiteral("Alignment")},
    {QStringLiteral("imageList"), QStringLiteral("Image list")},
    {QStringLiteral("imageOrText"), QStringLiteral("Text/img")},
    {QStringLiteral("wrAccess"), QStringLiteral("Access")},
    {QStringLiteral("visibleItem"), QStringLiteral("Visible")},
    {QStringLiteral("action"), QStringLiteral("Action")},
    {QStringLiteral("actionPar"), QStringLiteral("Action par")},
    {QStringLiteral("strList"), QStringLiteral("String List")},
};

// "z" has a label but no id, so value("z") gives 0, a number no enumerator uses.
const QMap<QString, int> propertyIdByKey = {
    {QStringLiteral("x"), PropX},
    {QStringLiteral("y"), PropY},
    {QStringLiteral("itemName"), PropItemName},
    {QStringLiteral("borderPoint"), PropBorderPoint},
    {QStringLiteral("text"), PropText},
    {QStringLiteral("font"), PropFont},
    {QStringLiteral("fontType"), PropFontType},
    {QStringLiteral("charCount"), PropCharCount},
    {QStringLiteral("variable"), PropVariable},
    {QStringLiteral("dataType"), PropDataType},
    {QStringLiteral("pictureWidth"), PropPictureWidth},
    {QStringLiteral("pictureHeight"), PropPictureHeight},
    {QStringLiteral("format"), PropFormat},
    {QStringLiteral("formatType"), PropFormatType},
    {QStringLiteral("alignment"), PropAlignment},
    {QStringLiteral("imageList"), PropImageList},
    {QStringLiteral("imageOrText"), PropImageOrText},
    {QStringLiteral("wrAccess"), PropWrAccess},
    {QStringLiteral("visibleItem"), PropVisibleItem},
    {QStringLiteral("action"), PropAction},
    {QStringLiteral("actionPar"), PropActionPar},
    {QStringLiteral("strList"), PropStrList},
};

const QMap<int, QString> itemKindNames = {
    {1, QStringLiteral("Static Text")}, {2, QStringLiteral("Variable")}, {3, QStringLiteral("Picture")},
    {4, QStringLiteral("Animation")},   {5, QStringLiteral("Button")},   {6, QStringLiteral("String List")},
};

const QMap<int, QString> namingErrorTexts = {
    {1, QStringLiteral("Naming error!")},
    {2, QStringLiteral("Naming already exists!")},
};

// Searches the values one by one, which is unambiguous because each id occurs once: 8 gives
// "fontType", while 3 belongs to no entry.
QString propertyKeyOfId(int id) { return propertyIdByKey.key(id); }

QString propertyKeyOfLabel(const QString &label)
{
    // Iteration follows ascending key order, so "Font" yields "font" and not "fontType".
    for (auto it = propertyLabelByKey.cbegin(); it != propertyLabelByKey.cend(); ++it)
        if (it.value() == label)
            return it.key();
    return QString();
}
