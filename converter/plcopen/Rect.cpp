/*
 * Tracks the extent of points and other rectangles by keeping a minimum and a maximum per axis,
 * where an unset bound adopts the first value offered, and converts them to position and size on
 * request.
 */
#include "Rect.h"

#include <algorithm>

namespace plcopen {

namespace {
double minOf(double a, double b) { return std::min(a, b); }
double maxOf(double a, double b) { return std::max(a, b); }
} // namespace

Bound _init_and_compare(const std::function<double(double, double)> &choose, Bound first, Bound second)
{
    if (!first)
        return second;
    if (!second)
        return first;
    return choose(*first, *second);
}

rect::rect(Bound x, Bound y, Bound width, Bound height) : x_min(x), y_min(y)
{
    // A size without its origin is dropped: width 30 with x at 10 gives x_max 40, but with x unset
    // x_max stays unset too.
    if (width && x)
        x_max = *x + *width;
    if (height && y)
        y_max = *y + *height;
}

void rect::update(double x, double y)
{
    x_min = _init_and_compare(minOf, x_min, x);
    x_max = _init_and_compare(maxOf, x_max, x);
    y_min = _init_and_compare(minOf, y_min, y);
    y_max = _init_and_compare(maxOf, y_max, y);
}

void rect::unite(const rect &other)
{
    x_min = _init_and_compare(minOf, x_min, other.x_min);
    x_max = _init_and_compare(maxOf, x_max, other.x_max);
    y_min = _init_and_compare(minOf, y_min, other.y_min);
    y_max = _init_and_compare(maxOf, y_max, other.y_max);
}

rect::Box rect::bounding_box() const
{
    Box b {x_min, y_min, {}, {}};
    if (x_min && x_max)
        b.width = *x_max - *x_min;
    if (y_min && y_max)
        b.height = *y_max - *y_min;
    return b;
}

} // namespace plcopen
