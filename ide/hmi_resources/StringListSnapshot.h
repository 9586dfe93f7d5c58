// One string of a string list, and the whole of a list as a deleted item's
// undo keeps it.
#pragma once

#include <QList>
#include <QString>

struct StringListEntry
{
    QString string;
    QString variable = QStringLiteral("TRUE");
    bool visible = true;
};

struct StringListSnapshot
{
    QString name;
    int fontType = 8;
    QList<StringListEntry> entries;
    int index = -1; // position among the lists
};
