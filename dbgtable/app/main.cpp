// Tabwright <build folder> <template folder>
#include <cstdio>

int main(int argc, char **)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: Tabwright <build folder> <template folder>\n");
        return 1;
    }
    std::fprintf(stderr, "Tabwright: the debug-table writer is not part of this build\n");
    return 1;
}
