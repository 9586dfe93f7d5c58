// Insertion-ordered map: the binding's tables keep registration order, which
// decides search order and the order classes are made in.
#pragma once

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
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

    bool contains(const K &key) const { return position(key) != npos; }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    V *find(const K &key)
    {
        size_t pos = position(key);
        return pos == npos ? nullptr : &m_items[pos].second;
    }
    const V *find(const K &key) const
    {
        size_t pos = position(key);
        return pos == npos ? nullptr : &m_items[pos].second;
    }
    // Text keys looked up from a literal without making a string first.
    template<typename T = K, typename = std::enable_if_t<std::is_same_v<T, std::string>>>
    const V *find(const char *key) const
    {
        return find(key, std::char_traits<char>::length(key));
    }
    template<typename T = K, typename = std::enable_if_t<std::is_same_v<T, std::string>>>
    const V *find(const char *key, size_t n) const
    {
        size_t pos = position(std::string_view(key, n));
        return pos == npos ? nullptr : &m_items[pos].second;
    }
    template<typename T = K, typename = std::enable_if_t<std::is_same_v<T, std::string>>> V *find(const char *key)
    {
        return const_cast<V *>(static_cast<const OrderedMap *>(this)->find(key));
    }
    template<typename T = K, typename = std::enable_if_t<std::is_same_v<T, std::string>>>
    bool contains(const char *key) const
    {
        return find(key) != nullptr;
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
        size_t pos = position(key);
        if (pos != npos) {
            m_items[pos].second = std::move(value);
            return m_items[pos].second;
        }
        if (m_items.empty())
            m_items.reserve(4); // records get a few fields: spare the first regrowths
        m_items.emplace_back(key, std::move(value));
        if (indexed())
            m_index.emplace(key, m_items.size() - 1);
        else if (m_items.size() > linearLimit)
            buildIndex();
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
        size_t pos = position(key);
        if (pos == npos)
            return false;
        m_items.erase(m_items.begin() + pos);
        if (m_items.size() <= linearLimit) {
            m_index.clear();
        } else {
            m_index.erase(key);
            for (auto &entry : m_index)
                if (entry.second > pos)
                    --entry.second;
        }
        return true;
    }
    // Position of a key in insertion order, or -1.
    long indexOf(const K &key) const
    {
        size_t pos = position(key);
        return pos == npos ? -1 : long(pos);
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
    static constexpr size_t npos = size_t(-1);
    // Most tables (the fields of a record) hold a handful of keys: a scan
    // beats hashing them, and the index is only built past this size.
    static constexpr size_t linearLimit = 16;

    bool indexed() const { return !m_index.empty(); }
    // By the key, or for text keys by a view of one.
    template<typename Key> size_t position(const Key &key) const
    {
        if (indexed()) {
            auto it = [&] {
                if constexpr (std::is_same_v<Key, K>)
                    return m_index.find(key);
                else
                    return m_index.find(K(key));
            }();
            return it == m_index.end() ? npos : it->second;
        }
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].first == key)
                return i;
        return npos;
    }
    void buildIndex()
    {
        m_index.clear();
        for (size_t i = 0; i < m_items.size(); ++i)
            m_index.emplace(m_items[i].first, i);
    }

    std::vector<value_type> m_items;
    // Texts are hashed: members are looked up by name on every access.
    std::conditional_t<std::is_same_v<K, std::string>, std::unordered_map<K, size_t>, std::map<K, size_t>> m_index;
};

} // namespace xmlbinding
