// A drop as the window system hands a drag to the widget under the pointer:
// for the drags whose source runs Qt's own drag loop, which a test cannot enter.
#pragma once

#include <QPoint>
#include <Qt>

class QMimeData;
class QWidget;

namespace road {

// Enter, move and drop of what the drag carries at a point of the view's
// viewport; whether the drop was taken.
bool dropOn(QWidget *viewport, const QPoint &at, const QMimeData *data, Qt::DropAction action = Qt::CopyAction);

} // namespace road
