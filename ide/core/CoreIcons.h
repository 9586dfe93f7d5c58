// The icons more than one page shares: the elements a page arms for insertion
// (toolbar and editors' cursors) and the folder, import and output icons of the
// pages' trees; a static library registers them before use.
#pragma once

void initCoreIcons();
