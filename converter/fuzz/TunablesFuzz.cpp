// Fuzz target of the converter's reading of GLIBC_TUNABLES: any bytes up to
// their first zero as the environment's text.
#include "ModelHeap.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    pouconv::HugePagesAllowed(text.c_str());
    return 0;
}
