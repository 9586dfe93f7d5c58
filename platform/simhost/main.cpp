// Kordaview <model simulator folder> <Kordasim library> <data folder>
#include <cstdio>

int main(int argc, char **)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: Kordaview <model folder> <Kordasim library> <data folder>\n");
        return 1;
    }
    std::fprintf(stderr, "Kordaview: the host is not part of this build\n");
    return 1;
}
