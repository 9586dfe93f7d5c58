// The rectangle graphical elements and their wires cover; bounds may be unset.
#pragma once

#include <functional>
#include <optional>

namespace plcopen {

using Bound = std::optional<double>;

// An unset bound takes the other value instead of being compared with it.
Bound _init_and_compare(const std::function<double(double, double)> &choose, Bound first, Bound second);

class rect
{
public:
    rect(Bound x = {}, Bound y = {}, Bound width = {}, Bound height = {});

    void update(double x, double y);
    void unite(const rect &other); // "union"
    struct Box
    {
        Bound x, y, width, height;
    };
    Box bounding_box() const;

    Bound x_min, x_max, y_min, y_max;
};

} // namespace plcopen
