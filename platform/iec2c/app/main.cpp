// iec2c -I <library folder> -T <output folder> <file.st>
#include <cstdio>

int main(int argc, char **)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: iec2c -I <library folder> -T <output folder> <file.st>\n");
        return 1;
    }
    std::fprintf(stderr, "iec2c: the compiler is not part of this build\n");
    return 1;
}
