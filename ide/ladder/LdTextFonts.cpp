/*
 * Hands out the ladder's three text fonts, each built at 10 points on its first request and kept
 * for all later ones.
 */
#include "LdTextFonts.h"

namespace {
QFont makeFont(const QString &family, int weight)
{
    QFont font(family, 10);
    font.setWeight(weight);
    return font;
}
} // namespace

QFont ldVariableFont()
{
    static const QFont font = makeFont(QStringLiteral("Source Code Pro"), 63);
    return font;
}

QFont ldTitleFont()
{
    static const QFont font = makeFont(QStringLiteral("Arial"), 87);
    return font;
}

QFont ldPinNameFont()
{
    static const QFont font = makeFont(QStringLiteral("Arial"), 50);
    return font;
}
