// The stand-in's own reading of the message encoding: a message structure
// (32-bit id, then the fields in their memory widths) to wire bytes and back,
// by the same definition words the client registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace standin {

class Defs {
public:
    void Add(const uint32_t* words, unsigned count) { m_defs[words[0]].assign(words, words + count); }
    const std::vector<uint32_t>* Find(unsigned id) const {
        auto it = m_defs.find(id);
        return it == m_defs.end() ? nullptr : &it->second;
    }

private:
    std::map<unsigned, std::vector<uint32_t>> m_defs;
};

// The wire form of a message structure; the id word written is wireId.
// Empty when the structure does not fit the definition.
std::vector<uint8_t> Encode(const std::vector<uint32_t>& def, unsigned wireId, const void* memory, size_t bytes);

// One message from the front of data: >0 the bytes it took (memory holds the
// structure, rooms zero-filled, bit 15 of the id cleared), 0 incomplete, -1 bad data.
// Ids are looked up with bit 15 cleared (the client marks it).
int Decode(const Defs& defs, const uint8_t* data, size_t bytes, std::vector<uint8_t>* memory);

// The memory size of a definition's structure with room for maxItems items.
size_t MemoryBytes(const std::vector<uint32_t>& def, unsigned maxItems);

}  // namespace standin
