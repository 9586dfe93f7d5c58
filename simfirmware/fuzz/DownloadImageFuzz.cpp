// Fuzz target of the checks a downloaded file passes before it is stored: any
// bytes as a staged configuration image and as a staged program image (with
// its master tables); a configuration that passes is stored and split.
extern "C" {
#include "confnode.h"
#include "flash.h"
#include "userprog.h"
}
#include "fuzzcore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzzCore();
        return true;
    }();
    (void)ready;
    if (size > FLASH_STAGING_LIMIT)
        return 0;
    const uint32_t n = uint32_t(size);
    for (uint32_t at = 0; at < n; at += FLASH_SECTOR_SIZE)
        FlashEraseSector(FLASH_STAGING + at);
    FlashWrite(data, FLASH_STAGING, n);
    // A refusal always says why, in a text that ends within its buffer.
    ProgramImageRefusal refusal;
    std::memset(&refusal, 0, sizeof refusal);
    if (ProgramImageCheck(FLASH_STAGING, n, &refusal) != 0
        && (refusal.reason[0] == 0 || std::memchr(refusal.reason, 0, sizeof refusal.reason) == nullptr))
        std::abort();
    if (n <= FLASH_CONFIG_LIMIT + 6u && ConfigImageCheck(FLASH_STAGING, n) == CONF_OK) {
        SaveFileToFlash(FILE_TYPE_CONFIG, n);
        ParseIoConfigDownload();
    }
    return 0;
}
