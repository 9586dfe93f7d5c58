/*
 * Maps a kind number from 1 to 6 to a new graphics item, and a class name back to that number, so
 * the switch and the name list have to keep the same order. Inserted items come through
 * createItemAt and stored ones through createStoredItemOfKind; both end in createItemOfKind,
 * except for a stored string list, which is created detached.
 */
#include "DisplayItemFactory.h"

#include "DisplayGraphicsAnimation.h"
#include "DisplayGraphicsButton.h"
#include "DisplayGraphicsPicture.h"
#include "DisplayGraphicsStringList.h"
#include "DisplayGraphicsText.h"
#include "DisplayGraphicsVariable.h"

DisplayGraphicsObject *createItemOfKind(int kind, DisplayManager *display)
{
    switch (kind) {
    case 1:
        return new DisplayGraphicsText;
    case 2:
        return new DisplayGraphicsVariable;
    case 3:
        return new DisplayGraphicsPicture;
    case 4:
        return new DisplayGraphicsAnimation;
    case 5:
        return new DisplayGraphicsButton;
    case 6:
        return new DisplayGraphicsStringList(display);
    default:
        return nullptr;
    }
}

DisplayGraphicsObject *createStoredItemOfKind(int kind)
{
    if (kind == 6)
        return DisplayGraphicsStringList::createDetached();
    return createItemOfKind(kind);
}

DisplayGraphicsObject *createItemAt(int kind, const QPointF &pos, DisplayManager *display)
{
    DisplayGraphicsObject *item = createItemOfKind(kind, display);
    if (!item)
        return nullptr;
    item->setPos(pos);
    if (kind >= 4)
        item->setBorderPoint(1);
    return item;
}

int itemKindOfClassName(const QString &className)
{
    static const QStringList names = {QStringLiteral("DisplayGraphicsText"),      QStringLiteral("DisplayGraphicsVariable"),
                                      QStringLiteral("DisplayGraphicsPicture"),   QStringLiteral("DisplayGraphicsAnimation"),
                                      QStringLiteral("DisplayGraphicsButton"),    QStringLiteral("DisplayGraphicsStringList")};
    // indexOf gives -1 for an unknown name, so the result is 0, a kind for which createItemOfKind
    // returns null; "DisplayGraphicsPicture" at index 2 gives 3.
    return names.indexOf(className) + 1;
}
