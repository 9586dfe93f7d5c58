#include "VariableDialogForms.h"
