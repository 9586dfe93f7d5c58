// The icons of the elements a page arms for insertion, shared by the page's
// toolbar and the editors' cursors; a static library registers them before use.
#pragma once

void initCoreIcons();
