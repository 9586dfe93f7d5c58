// What a live value dragged from an editor carries to the watch window: the
// variable's path under the watch window's own formats.
#pragma once

#include <QString>

#include <functional>

class QMimeData;

namespace WatchDragData {
// The debug index of an upper-case path, -1 when the compiled table has none.
using IndexLookup = std::function<int(const QString &upperPath)>;

// A value shown for an instance: "instance.name" when the compiled table has
// that path or has neither; the name alone, as a global, when only it is known.
QMimeData *forShownValue(const QString &instance, const QString &name, const IndexLookup &indexOf);
} // namespace WatchDragData
