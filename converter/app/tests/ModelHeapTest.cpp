/*
 * Exercises the slab heap through small heaps local to each test, and through AllocateObject and
 * ReleaseObject on the installed one. The tests follow a block's life: where it comes from, its
 * alignment, its reuse after release, its contents across a resize, and the fall back to the
 * system when the range is full. Two more check that a heap's end unmaps its own range only, and
 * how the huge page setting is read. The installed heap stays in place for the rest of the
 * process, while the local ones give their ranges back at the end of their scope.
 */
#include "ModelHeap.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <sys/mman.h>
#include <vector>

namespace {

using pouconv::ModelHeap;

// 128 slabs of 64 KiB.
constexpr size_t kReserve = size_t(8) << 20;

// What a block of that size must be aligned to.
size_t alignmentOf(size_t size) { return size % 16 == 0 ? 16 : 8; }
bool aligned(const void *block, size_t alignment) { return reinterpret_cast<uintptr_t>(block) % alignment == 0; }

TEST(ModelHeap, SmallBlocksComeFromTheSlabsAlignedAndLargeEnough)
{
    ModelHeap heap(kReserve, false);
    for (size_t size : {size_t(1), size_t(7), size_t(8), size_t(15), size_t(16), size_t(17), size_t(32), size_t(120),
             size_t(1000), ModelHeap::kLargest}) {
        void *block = heap.allocate(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(heap.owns(block)) << size;
        EXPECT_TRUE(aligned(block, alignmentOf(size))) << size;
        EXPECT_GE(heap.sizeOf(block), size) << size;
        // Rounding to the granule adds at most 7 bytes: 17 becomes 24, below the limit of 26.
        EXPECT_LT(heap.sizeOf(block), size + ModelHeap::kGranule + 1) << size;
        std::memset(block, 0xA5, size);
        heap.release(block);
    }
}

TEST(ModelHeap, ObjectsAreAlignedForAnyType)
{
    // Before the heap is installed and after: a block of the system made
    // before is released after.
    void *before = pouconv::AllocateObject(24);
    ASSERT_NE(before, nullptr);
    pouconv::InstallModelHeap();
    std::vector<void *> blocks;
    // Size 0 must still give a block of its own, and 5000 is past kLargest, so it comes from the
    // system even with the heap installed.
    for (size_t size : {size_t(0), size_t(1), size_t(8), size_t(24), size_t(100), size_t(1000), size_t(5000)}) {
        void *block = pouconv::AllocateObject(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(aligned(block, 16)) << size;
        std::memset(block, 0x5A, size);
        // All blocks are still live here, so two equal addresses would mean one block given out
        // twice.
        for (void *other : blocks)
            EXPECT_NE(block, other) << size;
        blocks.push_back(block);
    }
    for (void *block : blocks)
        pouconv::ReleaseObject(block);
    pouconv::ReleaseObject(before);
}

TEST(ModelHeap, LargeBlocksAreTheSystemsAndFreedByIt)
{
    ModelHeap heap(kReserve, false);
    void *block = heap.allocate(ModelHeap::kLargest + 1);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(heap.owns(block));
    EXPECT_FALSE(heap.owns(nullptr));
    heap.release(block);
    heap.release(nullptr);
}

TEST(ModelHeap, AFreedBlockIsGivenAgainToItsOwnClass)
{
    ModelHeap heap(kReserve, false);
    void *first = heap.allocate(40);
    heap.release(first);
    void *other = heap.allocate(200);
    EXPECT_NE(other, first);
    // Sizes 33 to 40 share class 4, since (33 - 1) / 8 and (40 - 1) / 8 are both 4; 200 is class
    // 24 and must leave the freed block alone.
    EXPECT_EQ(heap.allocate(33), first);
}

TEST(ModelHeap, LiveBlocksNeverOverlap)
{
    const char *given = std::getenv("NOXA_TEST_SEED");
    const unsigned seed = given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device()();
    // The seed is printed so that a failing run can be repeated by setting the variable to it.
    std::printf("NOXA_TEST_SEED=%u\n", seed);
    std::mt19937 random(seed);
    ModelHeap heap(kReserve, false);
    // Each block is filled with its mark, so a write from a neighbour shows as a changed byte
    // unless both marks happen to be equal.
    struct Live
    {
        unsigned char *block;
        size_t size;
        unsigned char mark;
    };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step) {
        if (!live.empty() && random() % 3 == 0) {
            const size_t i = random() % live.size();
            const Live l = live[i];
            for (size_t b = 0; b < l.size; ++b)
                ASSERT_EQ(l.block[b], l.mark) << "seed " << seed;
            if (random() % 2) {
                heap.release(l.block);
                live.erase(live.begin() + long(i));
            } else {
                // A resize keeps what the block held.
                const size_t size = random() % (2 * ModelHeap::kLargest);
                // Sizes run from 0 to 8191, on both sides of kLargest, so blocks move within the
                // slabs, to the system and back.
                auto *moved = static_cast<unsigned char *>(heap.resize(l.block, size));
                ASSERT_NE(moved, nullptr);
                for (size_t b = 0; b < std::min(size, l.size); ++b)
                    ASSERT_EQ(moved[b], l.mark) << "seed " << seed;
                std::memset(moved, l.mark, size);
                live[i] = {moved, size, l.mark};
            }
            continue;
        }
        // Two thirds of the blocks are below 256 bytes. The others spread over up to 512 classes,
        // each wanting its own slab, so the 128 slabs can run out and system blocks mix with the
        // heap's.
        const size_t size = random() % 3 ? random() % 256 : random() % (2 * ModelHeap::kLargest);
        auto *block = static_cast<unsigned char *>(heap.allocate(size));
        ASSERT_NE(block, nullptr);
        const auto mark = static_cast<unsigned char>(random());
        std::memset(block, mark, size);
        live.push_back({block, size, mark});
    }
    for (const Live &l : live) {
        for (size_t b = 0; b < l.size; ++b)
            ASSERT_EQ(l.block[b], l.mark) << "seed " << seed;
        heap.release(l.block);
    }
}

TEST(ModelHeap, AFullRangeHandsOverToTheSystem)
{
    // Room for one slab: the second class finds none.
    ModelHeap heap(1, false);
    void *small = heap.allocate(16);
    // The reserve of 1 byte rounds up to one slab, which belongs whole to the 16-byte class
    // although a single block of it is in use.
    void *other = heap.allocate(32);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(heap.owns(small));
    EXPECT_FALSE(heap.owns(other));
    heap.release(other);
    heap.release(small);
}

bool mapped(void *page)
{
    unsigned char resident = 0;
    // mincore fails for an address range that is not mapped; whether the page is resident does not
    // matter here.
    return mincore(page, 4096, &resident) == 0;
}

TEST(ModelHeap, ItsEndLeavesOtherMappingsAlone)
{
    // The first block of a new heap starts its range, which starts on a huge
    // page; the address space below is free or someone else's. A page taken
    // there must outlive the heap.
    void *neighbour = nullptr;
    bool ours = false;
    {
        ModelHeap heap(kReserve, true);
        auto *first = static_cast<unsigned char *>(heap.allocate(16));
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(heap.owns(first));
        // The heap skips less than 2 MiB to reach its first slab, so this page lies below the
        // heap's own mapping, never inside it.
        neighbour = first - (size_t(2) << 20);
        // Free there: a page of the test's own; taken: the mapping already there serves.
        void *page = mmap(neighbour, 4096, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        ours = page == neighbour;
        // MAP_FIXED_NOREPLACE fails with EEXIST instead of replacing a mapping, so either outcome
        // leaves something mapped at the address.
        ASSERT_TRUE(ours || (page == MAP_FAILED && errno == EEXIST)) << std::strerror(errno);
        ASSERT_TRUE(mapped(neighbour));
    }
    // The heap's destructor has run by now; an unmap that began at m_base less a huge page would
    // have taken this page along.
    EXPECT_TRUE(mapped(neighbour));
    if (ours)
        munmap(neighbour, 4096);
}

TEST(ModelHeap, HugePagesUnlessTheSystemAllocatorIsToldNotTo)
{
    // Among the cases: the last of two settings wins, a name must match from the start of its
    // entry, and empty entries between colons are passed over.
    const struct
    {
        const char *tunables;
        bool allowed;
    } cases[] = {
        {nullptr, true},
        {"", true},
        {"glibc.malloc.hugetlb=1", true},
        {"glibc.malloc.hugetlb=0", false},
        {"glibc.malloc.hugetlb=2", true},
        {"glibc.malloc.hugetlb=00", true},
        {"glibc.malloc.hugetlb=", true},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", false},
        {"glibc.malloc.hugetlb=0:glibc.malloc.arena_max=2", false},
        {"glibc.malloc.hugetlb=0:glibc.malloc.hugetlb=1", true},
        {"glibc.malloc.hugetlb=1:glibc.malloc.hugetlb=0", false},
        {"xglibc.malloc.hugetlb=0", true},
        {"::glibc.malloc.hugetlb=0:", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pouconv::HugePagesAllowed(c.tunables), c.allowed) << (c.tunables ? c.tunables : "(none)");
}

} // namespace
