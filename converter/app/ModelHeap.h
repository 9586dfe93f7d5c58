// The converter's heap: the parsed tree, the model and the generator's
// strings are millions of small blocks, made and dropped on one thread.
// Blocks of one size class live together in slabs carved from one reserved
// range, so a block needs no header, a free is a push on its class's list
// and the pages of the tree are dense. Large blocks go to the system
// allocator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pouconv {

class ModelHeap
{
public:
    // Blocks up to this size come from the slabs.
    static constexpr size_t kLargest = 4096;
    // Sizes are rounded up to a multiple of the granule; a block whose
    // rounded size is a multiple of 16 is aligned to 16 (C++ asks for that,
    // libxml2's structures need 8 only and are kept tight).
    static constexpr size_t kGranule = 8;

    // `reserve` bytes of address space (rounded up to whole slabs); with
    // `hugePages`, the range asks the system for huge pages.
    ModelHeap(size_t reserve, bool hugePages);
    ~ModelHeap();
    ModelHeap(const ModelHeap &) = delete;
    ModelHeap &operator=(const ModelHeap &) = delete;

    // Null when neither the slabs nor the system can give the block.
    void *allocate(size_t size);
    void release(void *block);
    void *resize(void *block, size_t size);
    // Whether the block came from the slabs.
    bool owns(const void *block) const
    {
        const auto at = reinterpret_cast<uintptr_t>(block);
        return at - m_base < m_used;
    }
    // The usable size of a block of the slabs.
    size_t sizeOf(const void *block) const;

private:
    static constexpr size_t kSlab = size_t(1) << 16;
    static constexpr size_t kClasses = kLargest / kGranule;

    static size_t classOf(size_t size) { return size ? (size - 1) / kGranule : 0; }
    void *refill(size_t cls);

    struct FreeBlock
    {
        FreeBlock *next;
    };

    void *m_range = nullptr; // the mapping, from which the slabs start on a huge page
    size_t m_rangeSize = 0;
    uintptr_t m_base = 0;
    size_t m_reserved = 0;
    size_t m_used = 0; // bytes of the range handed to slabs
    uint16_t *m_slabClass = nullptr; // per slab: its class
    FreeBlock *m_free[kClasses] = {};
    char *m_next[kClasses] = {}; // the current slab's unused part
    char *m_end[kClasses] = {};
};

// Whether the heap asks for huge pages: yes, unless the environment turns
// them off for glibc's allocator too (GLIBC_TUNABLES with
// glibc.malloc.hugetlb=0). The slabs fill the range from its start, so huge
// pages cost little memory, and they spare the converter most of the page
// faults of its start-up: about two thousand, the dearest part of a run.
bool HugePagesAllowed(const char *tunables);

// Makes the heap the one of libxml2 and of the program's C++ allocations.
// Called first thing in main, before any tree is made.
void InstallModelHeap();
// A C++ block of the installed heap (or of the system before it is
// installed), aligned to 16.
void *AllocateObject(size_t size);
void ReleaseObject(void *block);

} // namespace pouconv
