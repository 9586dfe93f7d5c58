// iec2c -I <library folder> -T <output folder> <file.st>
#include "Compiler.h"

int main(int argc, char **argv) { return iec2c::runCommandLine(argc, argv); }
