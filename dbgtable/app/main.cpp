// Tabwright <build folder> <template folder>
#include "Tabwright.h"

#include <iostream>

int main(int argc, char **argv) { return tabwright::runTabwright(argc, argv, std::cout, std::cerr); }
