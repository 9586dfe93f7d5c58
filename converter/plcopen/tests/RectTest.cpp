/*
 * Checks a rectangle whose four limits may each be unset, and the helper that merges two optional
 * values by keeping whichever is present.
 */
#include "Rect.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plcopen;

TEST(Rect, ConstructorAndCombining)
{
    rect empty;
    EXPECT_FALSE(empty.x_min || empty.x_max || empty.y_min || empty.y_max);
    rect point(10, 20);
    EXPECT_EQ(point.x_min, 10);
    EXPECT_FALSE(point.x_max);
    // The last two arguments are width and height, so the upper limits are 10 + 30 = 40 and 20 +
    // 40 = 60.
    rect box(10, 20, 30, 40);
    EXPECT_EQ(box.x_max, 40);
    EXPECT_EQ(box.y_max, 60);
    rect noX({}, 20, 30, 40);
    EXPECT_FALSE(noX.x_min || noX.x_max);
    EXPECT_EQ(noX.y_max, 60);
    EXPECT_EQ(rect(5, 5, 0, 0).x_max, 5);

    auto mn = [](double a, double b) { return std::min(a, b); };
    auto mx = [](double a, double b) { return std::max(a, b); };
    EXPECT_EQ(_init_and_compare(mn, {}, 5), 5);
    EXPECT_EQ(_init_and_compare(mn, 3, {}), 3);
    EXPECT_FALSE(_init_and_compare(mn, {}, {}));
    EXPECT_EQ(_init_and_compare(mn, 3, 5), 3);
    EXPECT_EQ(_init_and_compare(mx, 3, 5), 5);

    // The lower limits drop to 0 and 5, the upper ones reach 40 from the update and 50 + 10 = 60
    // from the union, so the height is 60 - 5 = 55.
    point.update(40, 5);
    point.unite(rect(0, 50, 10, 10));
    auto b = point.bounding_box();
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 5);
    EXPECT_EQ(b.width, 40);
    EXPECT_EQ(b.height, 55);
}
