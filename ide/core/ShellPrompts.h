// What the shell's message boxes and pages share: the width a box needs for its
// title, and the resource object the shell uses.
#pragma once

#include <QMessageBox>

// Makes the box at least as wide as its title needs.
void widenForTitle(QMessageBox *box);

class PublicResource;
// The resource object the shell uses: the program's own unless another was set (tests, tools).
PublicResource *shellResource();
void setShellResource(PublicResource *resource);
