#include "host.h"

/* The library's only entry; the host calls it on a thread of its own. */
__attribute__((visibility("default"))) int main(int argc, char **argv)
{
    return KordasimRun(argc, argv);
}
