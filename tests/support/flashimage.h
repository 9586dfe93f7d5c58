// The simulator's flash file with a stored program image of one device part,
// as a download leaves it. Header only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace flashimage {

inline uint16_t crc16(const std::vector<uint8_t> &bytes)
{
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= static_cast<uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

inline void put32(std::vector<uint8_t> &f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A program image of the given parts (tag, bytes), each entry with its CRC, as the build assembles it.
inline std::vector<uint8_t> programImage(const std::vector<std::pair<char, std::vector<uint8_t>>> &parts)
{
    std::vector<uint8_t> image(7 + 12 * parts.size(), 0);
    image[5] = static_cast<uint8_t>(parts.size());
    image[6] = static_cast<uint8_t>(parts.size() >> 8);
    uint32_t offset = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t e = 7 + 12 * i;
        const uint16_t crc = crc16(parts[i].second);
        image[e + 1] = static_cast<uint8_t>(parts[i].first);
        image[e + 2] = static_cast<uint8_t>(crc);
        image[e + 3] = static_cast<uint8_t>(crc >> 8);
        put32(image, e + 4, static_cast<uint32_t>(parts[i].second.size()));
        put32(image, e + 8, offset);
        offset += static_cast<uint32_t>(parts[i].second.size());
    }
    for (const auto &p : parts)
        image.insert(image.end(), p.second.begin(), p.second.end());
    return image;
}

// A configuration image ("config.bin") of the given nodes (type, payload) as the
// IDE writes it: length of the body, CRC-16 of the body, node count, 33 zero
// bytes, the entry table, the node data.
inline std::vector<uint8_t> configImage(const std::vector<std::pair<int, std::vector<uint8_t>>> &nodes)
{
    std::vector<uint8_t> table, data;
    for (const auto &n : nodes) {
        const size_t len = n.second.size(), off = data.size();
        table.insert(table.end(), {static_cast<uint8_t>(n.first), static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                                   static_cast<uint8_t>(off), static_cast<uint8_t>(off >> 8)});
        data.insert(data.end(), n.second.begin(), n.second.end());
    }
    std::vector<uint8_t> body(35, 0);
    body[0] = static_cast<uint8_t>(nodes.size());
    body[1] = static_cast<uint8_t>(nodes.size() >> 8);
    body.insert(body.end(), table.begin(), table.end());
    body.insert(body.end(), data.begin(), data.end());
    std::vector<uint8_t> image(6, 0);
    put32(image, 0, static_cast<uint32_t>(body.size()));
    const uint16_t crc = crc16(body);
    image[4] = static_cast<uint8_t>(crc);
    image[5] = static_cast<uint8_t>(crc >> 8);
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

// The image with its CRC made right again after a change of the body.
inline std::vector<uint8_t> withConfigCrc(std::vector<uint8_t> image)
{
    if (image.size() < 6)
        return image;
    const uint16_t crc = crc16(std::vector<uint8_t>(image.begin() + 6, image.end()));
    image[4] = static_cast<uint8_t>(crc);
    image[5] = static_cast<uint8_t>(crc >> 8);
    return image;
}

// Writes dir/sf holding part as device part 'a'; crcXor spoils its CRC when not 0.
inline void writeFlash(const std::string &dir, const std::vector<uint8_t> &part, uint16_t crcXor = 0)
{
    const uint16_t crc = crc16(part) ^ crcXor;
    const uint32_t size = static_cast<uint32_t>(part.size());
    // a header of 7 bytes, one part entry of 12, then the part itself
    std::vector<uint8_t> image(19 + part.size(), 0);
    image[5] = 1;
    image[8] = 'a';
    image[9] = static_cast<uint8_t>(crc);
    image[10] = static_cast<uint8_t>(crc >> 8);
    put32(image, 11, size);
    std::copy(part.begin(), part.end(), image.begin() + 19);
    std::vector<uint8_t> flash(0x800000, 0xFF);
    std::fill(flash.begin() + 0x400000, flash.begin() + 0x400000 + 92, 0);
    flash[0x400000] = 1;
    put32(flash, 0x400008, static_cast<uint32_t>(image.size()));
    put32(flash, 0x40000C, 0x1FF000);
    std::copy(image.begin(), image.end(), flash.begin() + 0x401000);
    std::ofstream(dir + "/sf", std::ios::binary)
        .write(reinterpret_cast<const char *>(flash.data()), static_cast<std::streamsize>(flash.size()));
}

} // namespace flashimage
