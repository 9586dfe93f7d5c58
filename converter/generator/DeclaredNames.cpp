/*
 * Keeps a hash set of names in which ASCII letter case does not count, and throws when a name is
 * entered twice. Entering hashes the folded name and probes the slots one after another from
 * there, until it meets a free slot to take or an equal name to report. The table doubles before
 * it gets more than half full, and the entries are then placed anew by their stored hashes.
 */
#include "DeclaredNames.h"

#include "PLCGenException.h"
#include "StNames.h"
#include "TypeTables.h"

namespace plcgen {

namespace {

// Only ASCII letters have a case of their own, as for the compiler.
size_t foldedHash(std::string_view name)
{
    size_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(plcconv::AsciiUpper(c))) * 1099511628211ull;
    return h;
}

bool sameFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && plcconv::AsciiUpper(a[i]) != plcconv::AsciiUpper(b[i]))
            return false;
    }
    return true;
}

size_t slotsFor(size_t names)
{
    // Twice the number of names, rounded up to a power of two: 8 names get 16 slots, 9 get 32.
    size_t n = 16;
    while (n < 2 * names)
        n *= 2;
    return n;
}

} // namespace

DeclaredNames::DeclaredNames(size_t expected) : m_slots(slotsFor(expected)) { }

void DeclaredNames::enter(const std::string &where, const char *what, const std::string &name, int line)
{
    // At least half the slots stay free, so the probe below always ends.
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    const size_t hash = foldedHash(name);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (!slot.used) {
            slot = {name, hash, line, true};
            ++m_count;
            return;
        }
        if (slot.hash == hash && sameFolded(slot.name, name))
            throw PLCGenException(LineOf(line) + where + " Duplicate " + what + " [" + name + "]"
                + (slot.line > 0 ? " (first at line " + std::to_string(slot.line) + ")" : std::string()));
    }
}

void DeclaredNames::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (!slot.used)
            continue;
        size_t i = slot.hash & mask;
        // The entries are known to differ, so no names are compared here.
        while (m_slots[i].used)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

} // namespace plcgen
