// Ownership of libxml2 trees behind element handles. Each arena owns one
// xmlDoc (a parsed document, a new root, or the scratch document of created
// elements) and the detached nodes that belong to it. A node moved into
// another arena's tree makes the old arena keep the new one alive, so a
// handle never outlives the node it points to.
#pragma once

#include <memory>
#include <set>
#include <vector>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace xmlbinding {

class Arena : public std::enable_shared_from_this<Arena>
{
public:
    explicit Arena(xmlDoc *doc, std::shared_ptr<void> owner = nullptr);
    ~Arena();
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    static std::shared_ptr<Arena> create(xmlDoc *doc, std::shared_ptr<void> owner = nullptr);
    // The arena of a node's document (its xmlDoc's _private).
    static std::shared_ptr<Arena> of(xmlNode *node);
    // A new empty document with an arena, for created elements.
    static std::shared_ptr<Arena> scratch(std::shared_ptr<void> owner = nullptr);

    xmlDoc *doc() const { return m_doc; }
    void keep(const std::shared_ptr<Arena> &other);
    void addDetached(xmlNode *node) { m_detached.insert(node); }
    void dropDetached(xmlNode *node) { m_detached.erase(node); }
    const std::shared_ptr<void> &owner() const { return m_owner; }

    // Counted by ElementHandle: the arena holds itself while handles exist.
    void retainHandle()
    {
        if (m_handles++ == 0)
            m_self = shared_from_this();
    }
    void releaseHandle()
    {
        if (--m_handles == 0)
            dropSelf();
    }

private:
    void dropSelf();

    xmlDoc *m_doc;
    long m_handles = 0;
    std::shared_ptr<Arena> m_self;
    std::set<xmlNode *> m_detached;
    std::vector<std::shared_ptr<Arena>> m_keep;
    std::shared_ptr<void> m_owner;
};

} // namespace xmlbinding
