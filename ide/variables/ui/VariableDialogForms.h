// The designer forms of the insert-variable and array-definition dialogs; the
// dialog classes of the variables subsystem build their widgets from these.
#pragma once

#include "ui_ArrayDefineDialog.h"
#include "ui_CreateVariableDialog.h"
