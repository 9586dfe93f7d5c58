// Fuzz target of the online service's request decoder: any bytes as the data of
// one function-code-101 request, dispatched as the server dispatches it.
extern "C" {
#include "online.h"
#include "onlineframe.h"
}
#include "fuzzcore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzzCore();
        OnlineServiceSetClient(1);
        return true;
    }();
    (void)ready;
    static uint8_t reply[ONLINE_FRAME_MAX];
    OnlineServiceDispatch(data, uint32_t(size), reply, sizeof reply);
    return 0;
}
