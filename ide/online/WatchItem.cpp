/*
 * Deleting a row deletes all the rows below it too.
 */
#include "WatchItem.h"

WatchItem::WatchItem(WatchWindowManager *manager) : manager(manager) { }

WatchItem::~WatchItem()
{
    while (!children.isEmpty())
        delete children.takeLast();
}
