// A piece of generated text with the tag path of the item it belongs to.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace plcgen {

using TagMember = std::variant<std::string, int64_t, std::pair<int64_t, int64_t>>;

// The path of the item a chunk belongs to. Chunks are copied many times on
// their way into the program and a path never changes: copies share it.
class TagPath
{
public:
    using value_type = TagMember;
    using const_iterator = std::vector<TagMember>::const_iterator;
    using iterator = const_iterator;

    TagPath() = default;
    TagPath(std::initializer_list<TagMember> members)
        : m_members(members.size() == 0 ? nullptr : std::make_shared<const std::vector<TagMember>>(members))
    {
    }
    explicit TagPath(std::vector<TagMember> members)
        : m_members(members.empty() ? nullptr : std::make_shared<const std::vector<TagMember>>(std::move(members)))
    {
    }

    size_t size() const { return members().size(); }
    bool empty() const { return members().empty(); }
    const TagMember &operator[](size_t i) const { return members()[i]; }
    const_iterator begin() const { return members().begin(); }
    const_iterator end() const { return members().end(); }
    // This path followed by `member`.
    TagPath extended(TagMember member) const
    {
        std::vector<TagMember> longer = members();
        longer.push_back(std::move(member));
        return TagPath(std::move(longer));
    }

    bool operator==(const TagPath &o) const { return m_members == o.m_members || members() == o.members(); }
    bool operator!=(const TagPath &o) const { return !(*this == o); }

private:
    const std::vector<TagMember> &members() const
    {
        static const std::vector<TagMember> none;
        return m_members ? *m_members : none;
    }

    std::shared_ptr<const std::vector<TagMember>> m_members;
};

struct ProgramChunk
{
    std::string text;
    TagPath tag;
    bool operator==(const ProgramChunk &o) const { return text == o.text && tag == o.tag; }
};

using ChunkList = std::vector<ProgramChunk>;

// Text form of a chunk list, used to compare expression leaves.
std::string ChunkListText(const ChunkList &chunks);
std::string ChunksToText(const ChunkList &chunks);

// The lists in order with the separator between them; their chunks are
// taken over, so a caller done with them moves them in.
ChunkList JoinList(const ChunkList &separator, std::vector<ChunkList> lists);

} // namespace plcgen
