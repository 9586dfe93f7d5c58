/*
 * Small blocks come from 64 KiB slabs carved in order out of one reserved address range; larger
 * ones, and those that find the range full, come from malloc. A request tries its class's list of
 * freed blocks, then the unused tail of the class's current slab, then a new slab. The address
 * alone later tells whether a block is a slab's and, through the slab table, which class it has.
 * The free functions at the end share one heap through g_heap, which serves both libxml2 and the
 * program's operator new. No step takes a lock, so all use must stay on one thread.
 */
#include "ModelHeap.h"

#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <sys/mman.h>

namespace pouconv {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

void *reserveRange(size_t size)
{
    void *at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return at == MAP_FAILED ? nullptr : at;
}

} // namespace

ModelHeap::ModelHeap(size_t reserve, bool hugePages)
{
    const size_t slabs = (reserve + kSlab - 1) / kSlab;
    // Room to start the range on a huge page.
    void *range = reserveRange(slabs * kSlab + kHugePage);
    void *table = range ? reserveRange(slabs * sizeof(uint16_t)) : nullptr;
    if (!table) {
        if (range)
            munmap(range, slabs * kSlab + kHugePage);
        // The members keep their zeros: owns() is then false for any address and refill() gives
        // null, so each allocate() ends in malloc.
        return;
    }
    // The unrounded start is kept because the destructor must unmap the whole mapping, not just
    // the part from m_base on.
    m_range = range;
    m_rangeSize = slabs * kSlab + kHugePage;
    const auto start = reinterpret_cast<uintptr_t>(range);
    // Rounds up to 2 MiB: a range at 0x7f0000201000 gives 0x7f0000400000. Less than one huge page
    // is skipped, which the extra kHugePage in the mapping covers.
    m_base = (start + kHugePage - 1) & ~(kHugePage - 1);
    m_reserved = slabs * kSlab;
    m_slabClass = static_cast<uint16_t *>(table);
    if (hugePages)
        madvise(reinterpret_cast<void *>(m_base), m_reserved, MADV_HUGEPAGE);
}

ModelHeap::~ModelHeap()
{
    if (!m_slabClass)
        return;
    const size_t slabs = m_reserved / kSlab;
    munmap(m_slabClass, slabs * sizeof(uint16_t));
    munmap(m_range, m_rangeSize);
}

void *ModelHeap::refill(size_t cls)
{
    if (m_used + kSlab > m_reserved)
        return nullptr;
    char *slab = reinterpret_cast<char *>(m_base + m_used);
    m_slabClass[m_used / kSlab] = static_cast<uint16_t>(cls);
    m_used += kSlab;
    const size_t size = (cls + 1) * kGranule;
    // A slab holds whole blocks; the rest of it stays unused.
    m_next[cls] = slab + size;
    // For 40-byte blocks, 65536 / 40 = 1638 blocks end at byte 65520 and 16 bytes stay unused.
    // m_next meets m_end exactly, which the test in allocate() relies on.
    m_end[cls] = slab + (kSlab / size) * size;
    return slab;
}

void *ModelHeap::allocate(size_t size)
{
    if (size > kLargest)
        return std::malloc(size);
    const size_t cls = classOf(size);
    if (FreeBlock *block = m_free[cls]) {
        m_free[cls] = block->next;
        return block;
    }
    if (m_next[cls] != m_end[cls]) {
        char *block = m_next[cls];
        m_next[cls] += (cls + 1) * kGranule;
        return block;
    }
    if (void *block = refill(cls))
        return block;
    return std::malloc(size);
}

// Null is never owned, so it reaches free(), which ignores it.
void ModelHeap::release(void *block)
{
    if (!owns(block)) {
        std::free(block);
        return;
    }
    const size_t cls = m_slabClass[(reinterpret_cast<uintptr_t>(block) - m_base) / kSlab];
    auto *freed = static_cast<FreeBlock *>(block);
    // The link lies in the freed block's own first bytes, so what it held there is lost.
    freed->next = m_free[cls];
    m_free[cls] = freed;
}

size_t ModelHeap::sizeOf(const void *block) const
{
    return (size_t(m_slabClass[(reinterpret_cast<uintptr_t>(block) - m_base) / kSlab]) + 1) * kGranule;
}

void *ModelHeap::resize(void *block, size_t size)
{
    if (!block)
        return allocate(size);
    if (!owns(block)) {
        if (size > kLargest)
            return std::realloc(block, size);
        void *moved = allocate(size);
        if (moved) {
            // The usable size can exceed what was asked for, so the copy is also limited by the
            // new size.
            const size_t old = malloc_usable_size(block);
            std::memcpy(moved, block, old < size ? old : size);
            std::free(block);
        }
        return moved;
    }
    const size_t old = sizeOf(block);
    // A 104-byte block stays in place for 53 to 104 bytes; at 52 or fewer it moves, so that the
    // larger block can serve its class again.
    if (size <= old && size > old / 2)
        return block;
    void *moved = allocate(size);
    if (moved) {
        std::memcpy(moved, block, old < size ? old : size);
        release(block);
    }
    return moved;
}

bool HugePagesAllowed(const char *tunables)
{
    static constexpr char kSetting[] = "glibc.malloc.hugetlb=";
    if (!tunables)
        return true;
    // The last setting of the name counts, as glibc reads them.
    bool allowed = true;
    for (const char *at = tunables; *at;) {
        const char *end = std::strchr(at, ':');
        const size_t length = end ? size_t(end - at) : std::strlen(at);
        // sizeof counts the closing zero, so a length equal to it means a value of exactly one
        // character: "=0" turns huge pages off, "=00" and "=" do not.
        if (length >= sizeof kSetting - 1 && std::strncmp(at, kSetting, sizeof kSetting - 1) == 0)
            allowed = !(length == sizeof kSetting && at[sizeof kSetting - 1] == '0');
        if (!end)
            break;
        at = end + 1;
    }
    return allowed;
}

namespace {

ModelHeap *g_heap = nullptr;

void heapFree(void *block)
{
    if (block)
        g_heap->release(block);
}
void *heapMalloc(size_t size) { return g_heap->allocate(size); }
void *heapRealloc(void *block, size_t size) { return g_heap->resize(block, size); }
char *heapStrdup(const char *text)
{
    const size_t size = std::strlen(text) + 1;
    void *copy = g_heap->allocate(size);
    if (copy)
        std::memcpy(copy, text, size);
    return static_cast<char *>(copy);
}

} // namespace

void *AllocateObject(size_t size)
{
    if (!g_heap)
        return std::malloc(size ? size : 1);
    // Slabs start on multiples of 64 KiB, so a size that is a multiple of 16 keeps each block of
    // its class aligned to 16: 24 becomes 32.
    return g_heap->allocate(size ? (size + 15) & ~size_t(15) : 16);
}

void ReleaseObject(void *block)
{
    if (g_heap)
        g_heap->release(block);
    else
        std::free(block);
}

void InstallModelHeap()
{
    if (g_heap)
        return;
    // Static storage without a destructor call: blocks released while the program ends still find
    // the heap.
    alignas(ModelHeap) static unsigned char storage[sizeof(ModelHeap)];
    // The address space of a project far larger than any written by hand.
    auto *heap = new (storage) ModelHeap(size_t(16) << 30, HugePagesAllowed(std::getenv("GLIBC_TUNABLES")));
    // Without a range (no address space to spare) every block is the system's.
    g_heap = heap;
    xmlMemSetup(heapFree, heapMalloc, heapRealloc, heapStrdup);
}

} // namespace pouconv
