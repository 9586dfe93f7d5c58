// A node of a tree and the arena that owns it. Handles are made and dropped
// for nearly every member read, so they are counted in the arena itself,
// without an allocation or an atomic operation; the arena keeps itself
// alive while any handle into it exists. The handles of one tree are used
// on one thread.
#pragma once

#include "Arena.h"

#include <utility>

typedef struct _xmlNode xmlNode;

namespace xmlbinding {

class ElementHandle
{
public:
    ElementHandle() = default;
    ElementHandle(Arena *arena, xmlNode *node) : m_arena(arena), m_node(node)
    {
        if (m_arena)
            m_arena->retainHandle();
    }
    ElementHandle(const ElementHandle &o) : ElementHandle(o.m_arena, o.m_node) { }
    ElementHandle(ElementHandle &&o) noexcept : m_arena(o.m_arena), m_node(o.m_node)
    {
        o.m_arena = nullptr;
        o.m_node = nullptr;
    }
    ElementHandle &operator=(const ElementHandle &o)
    {
        // Retained first: the old arena may hold the new one alive.
        ElementHandle copy(o);
        swap(copy);
        return *this;
    }
    ElementHandle &operator=(ElementHandle &&o) noexcept
    {
        ElementHandle moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~ElementHandle()
    {
        if (m_arena)
            m_arena->releaseHandle();
    }

    xmlNode *node() const { return m_node; }
    Arena *arena() const { return m_arena; }

private:
    void swap(ElementHandle &o) noexcept
    {
        std::swap(m_arena, o.m_arena);
        std::swap(m_node, o.m_node);
    }

    Arena *m_arena = nullptr;
    xmlNode *m_node = nullptr;
};

} // namespace xmlbinding
