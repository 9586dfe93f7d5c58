// What the shell's message boxes share: the width a box needs for its title.
#pragma once

#include <QMessageBox>

// Makes the box at least as wide as its title needs.
void widenForTitle(QMessageBox *box);
