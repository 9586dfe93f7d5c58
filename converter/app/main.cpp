// pouconv <project file> <output file>
#include <cstdio>

int main(int argc, char **argv)
{
    // Fewer than two paths: end at once, writing nothing.
    if (argc < 3)
        return -1;
    for (int i = 0; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    std::printf("error: the Structured-Text generator is not part of this build\n");
    std::printf("Can't generate program to file!\n");
    return -1;
}
