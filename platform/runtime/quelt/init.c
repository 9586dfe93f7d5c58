/* Start-up object of the simulator's user program. It marks the library as a
 * NOXA user program built against this runtime interface; the linker script
 * keeps the mark even when unreferenced sections are collected. */
#include "iec_runtime_interface.h"

typedef struct QueltImageInfo {
    uint32_t marker;
    uint32_t interfaceVersion;
    uint32_t pointerSize;
    uint32_t descriptorSize;
} QueltImageInfo;

__attribute__((section(".quelt_info"), used, visibility("default"))) const QueltImageInfo quelt_image_info = {
    IEC_RUNTIME_MARKER, IEC_RUNTIME_VERSION, (uint32_t)sizeof(void *), (uint32_t)sizeof(DebugVarDescriptor)};
