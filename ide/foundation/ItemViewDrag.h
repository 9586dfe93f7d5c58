// A drag from an item view run through the prompts, not through the toolkit's own
// drag loop, so that what the user drags is the seam's to answer (a test's too).
#pragma once

class QAbstractItemView;
class UserPrompts;

// The selected items of the view that may be dragged, with the data the view's model
// gives them, offered as a copy: the view never removes what was dragged.
void dragSelection(UserPrompts &prompts, QAbstractItemView *view);
