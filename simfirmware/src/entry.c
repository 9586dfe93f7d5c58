#include "kordasim.h"

#include <stddef.h>

__attribute__((visibility("default"))) int main(void *hostCallbacks, const char *dataFolder)
{
    /* Without a host there is nothing to run. */
    if (hostCallbacks == NULL || dataFolder == NULL)
        return 1;
    return 0;
}
