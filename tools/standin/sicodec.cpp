/*
 * Turns message structures into wire bytes and back by walking a definition's words, each of which
 * packs a type, a shift and a count. Encode and Decode handle the id themselves and leave the rest
 * to EncodeFields and DecodeFields, which call themselves for repeated items. Both take field
 * widths from FieldMemory, so they agree on where a field lies in memory, while the wire carries
 * only the used part of texts and arrays. Decode keeps nothing between calls: after a 0 the caller
 * passes the same bytes again with more behind them.
 */
#include "tools/standin/sicodec.h"

#include <cstring>

namespace standin {
namespace {

// The low four bits of a word. For example 0x1417 splits into type 7, index 1 and count 20.
unsigned Type(uint32_t w) {
    return w & 15;
}
unsigned Index(uint32_t w) {
    return (w >> 4) & 15;
}
unsigned Count(uint32_t w) {
    return w >> 8;
}

// Memory width of field k; varMax carries the room of a variable array.
size_t FieldMemory(uint32_t w, size_t* varMax) {
    // A type 11 word sets *varMax and the array word after it reads it, so words must be visited
    // in order with one varMax. Count 16 with index 2 gives 16 << 2 = 64 bytes of room.
    switch (Type(w)) {
        case 2:
            return 8;
        case 3:
            return 12;
        case 5:
        case 9:
            return Count(w);
        case 6:
        case 10:
            return *varMax;
        case 7:
            return 2 * (size_t)Count(w);
        case 11:
            *varMax = (size_t)Count(w) << Index(w);
            return 4;
        default:
            return 4;
    }
}

class Writer {
public:
    // Low byte first; bytes must not exceed 4, as a longer shift of a 32-bit value is undefined.
    void Put(uint32_t v, unsigned bytes) {
        for (unsigned k = 0; k < bytes; ++k)
            m_out.push_back((uint8_t)(v >> (8 * k)));
    }
    void PutBytes(const uint8_t* p, size_t n) { m_out.insert(m_out.end(), p, p + n); }
    std::vector<uint8_t> m_out;
};

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : m_p(p), m_end(p + n) {}
    bool Get(unsigned bytes, uint32_t* v) {
        // Tested before anything is read, so a short buffer leaves the position where it was.
        if ((size_t)(m_end - m_p) < bytes)
            return false;
        *v = 0;
        for (unsigned k = 0; k < bytes; ++k)
            *v |= (uint32_t)*m_p++ << (8 * k);
        return true;
    }
    bool GetBytes(size_t n, uint8_t* out) {
        if ((size_t)(m_end - m_p) < n)
            return false;
        memcpy(out, m_p, n);
        m_p += n;
        return true;
    }
    const uint8_t* m_p;
    const uint8_t* m_end;
};

uint32_t Mem32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Fields [first, last) from memory at *pos; false when the structure is short.
bool EncodeFields(const std::vector<uint32_t>& def, size_t first, const uint8_t* mem, size_t bytes, size_t* pos,
                  Writer* w) {
    size_t varMax = 0;
    uint32_t varCount = 0;
    for (size_t k = first; k < def.size(); ++k) {
        const uint32_t f = def[k];
        const size_t width = FieldMemory(f, &varMax);
        // Width is the full room in memory, even where fewer bytes go on the wire.
        if (*pos + width > bytes)
            return false;
        const uint8_t* at = mem + *pos;
        switch (Type(f)) {
            case 0: case 1: case 2: case 3:
                w->PutBytes(at, width);
                break;
            case 4: case 8:
                // Memory holds 32 bits, but the count says how many low bytes are sent: with a
                // count of 1, 0x1234 goes out as 0x34.
                w->Put(Mem32(at), Count(f));
                break;
            case 5: case 9:
                w->PutBytes(at, width);
                break;
            case 11:
                varCount = Mem32(at);
                if (varCount > Count(f))
                    return false;
                w->Put(varCount, 2);
                break;
            case 6: case 10:
                // The element shift sits in the word just before, so a type 11 word must precede
                // this one. Three elements with index 2 send 12 bytes, yet pos still moves over
                // the whole room.
                w->PutBytes(at, (size_t)varCount << Index(def[k - 1]));
                break;
            case 7: {
                size_t n = 0;
                while (n < Count(f) && (at[2 * n] | at[2 * n + 1]))
                    ++n;
                // No terminator was found within the room. A count of 20 therefore allows at most
                // 19 characters.
                if (n >= Count(f))
                    return false;
                w->Put((uint32_t)n, 2);
                w->PutBytes(at, 2 * n);
                break;
            }
            case 12: {
                const uint32_t items = Mem32(at);
                if (items > Count(f))
                    return false;
                w->Put(items, 1);
                *pos += 4;
                // All words after this one describe a single item, so their widths add up to the
                // item's size.
                size_t itemBytes = 0, itemVar = 0;
                for (size_t j = k + 1; j < def.size(); ++j)
                    itemBytes += FieldMemory(def[j], &itemVar);
                // With items present, pos ends after the room for Count(f) items, and Encode then
                // requires exactly that size. With none, pos jumps to the end, so a structure may
                // stop right after the count.
                const size_t start = *pos;
                for (uint32_t i = 0; i < items; ++i)
                    if (!EncodeFields(def, k + 1, mem, bytes, pos, w))
                        return false;
                *pos = items ? start + Count(f) * itemBytes : bytes;
                return true;
            }
            default:
                return false;
        }
        *pos += width;
    }
    return true;
}

// Fields [first, end) into memory at *pos; 0 incomplete, -1 bad, 1 done.
int DecodeFields(const std::vector<uint32_t>& def, size_t first, Reader* r, std::vector<uint8_t>* mem,
                 size_t* pos) {
    size_t varMax = 0;
    size_t varBytes = 0;
    for (size_t k = first; k < def.size(); ++k) {
        const uint32_t f = def[k];
        const size_t width = FieldMemory(f, &varMax);
        if (*pos + width > mem->size())
            return -1;
        uint8_t* at = mem->data() + *pos;
        uint32_t v = 0;
        switch (Type(f)) {
            case 0: case 1: case 2: case 3:
                if (!r->GetBytes(width, at))
                    return 0;
                break;
            case 4: case 8:
                if (!r->Get(Count(f), &v))
                    return 0;
                memcpy(at, &v, 4);
                break;
            case 5: case 9:
                if (!r->GetBytes(width, at))
                    return 0;
                break;
            case 11:
                if (!r->Get(2, &v))
                    return 0;
                if (v > Count(f))
                    return -1;
                memcpy(at, &v, 4);
                varBytes = (size_t)v << Index(f);
                break;
            case 6: case 10:
                // The type 11 case has already held the count to its limit, which keeps this copy
                // inside the room.
                if (!r->GetBytes(varBytes, at))
                    return 0;
                break;
            case 7:
                if (!r->Get(2, &v))
                    return 0;
                // A length equal to the room is refused, so the zero-filled memory always leaves a
                // terminator behind the text.
                if (v >= Count(f))
                    return -1;
                if (!r->GetBytes(2 * (size_t)v, at))
                    return 0;
                break;
            case 12: {
                if (!r->Get(1, &v))
                    return 0;
                if (v > Count(f))
                    return -1;
                memcpy(at, &v, 4);
                *pos += 4;
                for (uint32_t i = 0; i < v; ++i) {
                    // Each round restarts at the first item word while pos runs on, so items land
                    // one full item size apart.
                    const int result = DecodeFields(def, k + 1, r, mem, pos);
                    if (result <= 0)
                        return result;
                }
                return 1;
            }
            default:
                return -1;
        }
        *pos += width;
    }
    return 1;
}

}  // namespace

size_t MemoryBytes(const std::vector<uint32_t>& def, unsigned maxItems) {
    // The 4 bytes are the id, which is why the walk starts at word 1.
    size_t bytes = 4, varMax = 0;
    for (size_t k = 1; k < def.size(); ++k) {
        bytes += FieldMemory(def[k], &varMax);
        if (Type(def[k]) == 12) {
            size_t item = 0, itemVar = 0;
            for (size_t j = k + 1; j < def.size(); ++j)
                item += FieldMemory(def[j], &itemVar);
            return bytes + item * maxItems;
        }
    }
    return bytes;
}

std::vector<uint8_t> Encode(const std::vector<uint32_t>& def, unsigned wireId, const void* memory, size_t bytes) {
    Writer w;
    w.Put(wireId, 2);
    size_t pos = 4;
    // The last test also refuses a structure longer than its definition.
    if (bytes < 4 || !EncodeFields(def, 1, (const uint8_t*)memory, bytes, &pos, &w) || pos != bytes)
        return {};
    return w.m_out;
}

int Decode(const Defs& defs, const uint8_t* data, size_t bytes, std::vector<uint8_t>* memory) {
    Reader r(data, bytes);
    uint32_t id;
    if (!r.Get(2, &id))
        return 0;
    const std::vector<uint32_t>* def = defs.Find(id & 0x7FFF);
    if (!def)
        return -1;
    // Room is made for the largest item count the definition allows, since the real count is not
    // yet read.
    unsigned maxItems = 0;
    for (size_t k = 1; k < def->size(); ++k)
        if (Type((*def)[k]) == 12)
            maxItems = Count((*def)[k]);
    memory->assign(MemoryBytes(*def, maxItems), 0);
    const uint32_t plainId = id & 0x7FFF;
    memcpy(memory->data(), &plainId, 4);
    size_t pos = 4;
    const int result = DecodeFields(*def, 1, &r, memory, &pos);
    if (result <= 0)
        return result;
    return (int)(r.m_p - data);
}

}  // namespace standin
