/*
 * Turns chunk lists into strings and joins them. ChunksToText gives the bare program text, while
 * ChunkListText also writes out the tags, so that lists with equal text but different tags compare
 * as different. JoinList moves the chunks of its lists and copies the separator's.
 */
#include "ProgramChunk.h"

#include "ActSeq.h"

#include <iterator>

namespace plcgen {

static std::string memberText(const TagMember &m)
{
    if (auto s = std::get_if<std::string>(&m))
        return plcconv::QuotedName(*s);
    if (auto i = std::get_if<int64_t>(&m))
        return std::to_string(*i);
    const auto &p = std::get<std::pair<int64_t, int64_t>>(m);
    return "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ")";
}

std::string ChunkListText(const ChunkList &chunks)
{
    std::string out = "[";
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (i)
            out += ", ";
        out += "(" + plcconv::QuotedName(chunks[i].text) + ", (";
        const auto &tag = chunks[i].tag;
        for (size_t j = 0; j < tag.size(); ++j) {
            if (j)
                out += ", ";
            out += memberText(tag[j]);
        }
        // A path of one member keeps a trailing comma: the single number 5 becomes (5,) and an
        // empty path ().
        if (tag.size() == 1)
            out += ",";
        out += "))";
    }
    return out + "]";
}

std::string ChunksToText(const ChunkList &chunks)
{
    size_t size = 0;
    for (const auto &c : chunks)
        size += c.text.size();
    std::string out;
    out.reserve(size);
    for (const auto &c : chunks)
        out += c.text;
    return out;
}

ChunkList JoinList(const ChunkList &separator, std::vector<ChunkList> lists)
{
    size_t size = 0;
    // Counts one separator per list, one more than is inserted, so the reserve suffices without a
    // special case for no lists.
    for (const auto &list : lists)
        size += list.size() + separator.size();
    ChunkList out;
    out.reserve(size);
    for (size_t i = 0; i < lists.size(); ++i) {
        if (i)
            out.insert(out.end(), separator.begin(), separator.end());
        out.insert(out.end(), std::make_move_iterator(lists[i].begin()), std::make_move_iterator(lists[i].end()));
    }
    return out;
}

} // namespace plcgen
