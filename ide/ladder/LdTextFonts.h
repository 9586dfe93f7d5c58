// The fonts with which the ladder editor measures its texts.
#pragma once

#include <QFont>

// Variable texts and instance names: "Source Code Pro" 10, demi-bold.
QFont ldVariableFont();
// The type name in a block call's title band: Arial 10, weight 87.
QFont ldTitleFont();
// Pin names inside a block call: Arial 10, weight 50.
QFont ldPinNameFont();
