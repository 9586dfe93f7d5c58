// The icons of the project tree's nodes live in the tree library's resources,
// which a static library must register before the first use.
#pragma once

void initTreeIcons();
