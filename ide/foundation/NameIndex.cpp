/*
 * Counts how many holders each name has and finds a free numbered name from those counts. Adding
 * and removing keep one count per key and one total, and a name is dropped when its last holder
 * goes. The search remembers, per stem, how far the numbers are taken without a gap; dropping a
 * name discards that memory for its stem.
 */
#include "NameIndex.h"

#include "Utils.h"

void NameIndex::add(const QString &name)
{
    ++m_counts[key(name)];
    ++m_count;
}

void NameIndex::remove(const QString &name)
{
    const auto it = m_counts.find(key(name));
    if (it == m_counts.end())
        return;
    --m_count;
    if (--it.value() > 0)
        return;
    m_counts.erase(it);
    forgetSuffixes(name);
}

void NameIndex::rename(const QString &from, const QString &to)
{
    remove(from);
    add(to);
}

void NameIndex::clear()
{
    m_counts.clear();
    m_nextSuffix.clear();
    m_count = 0;
}

void NameIndex::forgetSuffixes(const QString &name)
{
    // A freed numbered name may be the lowest free one again.
    QString stem = key(name);
    stripTrailingDigits(stem);
    m_nextSuffix.remove(stem);
}

QString NameIndex::freeName(const QString &base, const QString &stem, int first,
                            const std::function<bool(const QString &)> &taken) const
{
    if (!contains(base) && !(taken && taken(base)))
        return base;
    const QString stemKey = key(stem);
    int n = qMax(first, m_nextSuffix.value(stemKey, first));
    // The hint moves only over names held here: those outside may change unseen.
    bool heldRun = true;
    // With base taken, V1 and V2 held and first 1, the search passes both, stores 3 and returns
    // V3; the next search for V starts at 3.
    for (;; ++n) {
        const QString candidate = stem + QString::number(n);
        if (contains(candidate)) {
            if (heldRun)
                m_nextSuffix.insert(stemKey, n + 1);
            continue;
        }
        heldRun = false;
        if (!(taken && taken(candidate)))
            return candidate;
    }
}
