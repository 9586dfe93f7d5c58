// Insertion-ordered map: the binding's tables keep registration order, which
// decides search order and the order classes are made in.
#pragma once

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xmlbinding {

template<typename K, typename V> class OrderedMap
{
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    bool contains(const K &key) const { return m_index.count(key) != 0; }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    V *find(const K &key)
    {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_items[it->second].second;
    }
    const V *find(const K &key) const
    {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_items[it->second].second;
    }
    V &at(const K &key)
    {
        V *v = find(key);
        if (!v)
            throw std::out_of_range("key not found");
        return *v;
    }
    const V &at(const K &key) const
    {
        const V *v = find(key);
        if (!v)
            throw std::out_of_range("key not found");
        return *v;
    }
    // Inserts at the end when new, replaces in place otherwise.
    V &set(const K &key, V value)
    {
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            m_items[it->second].second = std::move(value);
            return m_items[it->second].second;
        }
        m_index.emplace(key, m_items.size());
        m_items.emplace_back(key, std::move(value));
        return m_items.back().second;
    }
    V &operator[](const K &key)
    {
        if (V *v = find(key))
            return *v;
        return set(key, V());
    }
    bool erase(const K &key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        size_t pos = it->second;
        m_items.erase(m_items.begin() + pos);
        m_index.erase(it);
        for (auto &entry : m_index)
            if (entry.second > pos)
                --entry.second;
        return true;
    }
    // Position of a key in insertion order, or -1.
    long indexOf(const K &key) const
    {
        auto it = m_index.find(key);
        return it == m_index.end() ? -1 : long(it->second);
    }
    void clear()
    {
        m_items.clear();
        m_index.clear();
    }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const std::vector<value_type> &items() const { return m_items; }

private:
    std::vector<value_type> m_items;
    // Texts are hashed: members are looked up by name on every access.
    std::conditional_t<std::is_same_v<K, std::string>, std::unordered_map<K, size_t>, std::map<K, size_t>> m_index;
};

} // namespace xmlbinding
