// RIFF/WAVE files built chunk by chunk, for the tests of the WAV codec and
// of the sounds made from WAV files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wavbytes {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A chunk whose header may claim another size than the body it carries.
inline Bytes Chunk(const char* id, const Bytes& body, uint32_t size) {
    Bytes b(id, id + 4);
    Put32(b, size);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
    return b;
}
inline Bytes Chunk(const char* id, const Bytes& body) { return Chunk(id, body, uint32_t(body.size())); }

inline Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& extra = {}) {
    Bytes b;
    uint16_t align = uint16_t(channels * bits / 8);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    if (!extra.empty() || tag == 0xFFFE) {
        Put16(b, uint16_t(extra.size()));
        b.insert(b.end(), extra.begin(), extra.end());
    }
    return Chunk("fmt ", b);
}

inline Bytes Extensible(uint16_t channels, uint16_t bits, uint8_t subtype, uint32_t mask) {
    Bytes extra;
    Put16(extra, bits);
    Put32(extra, mask);
    const uint8_t tail[16] = {subtype, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    extra.insert(extra.end(), tail, tail + 16);
    return Fmt(0xFFFE, channels, 48000, bits, extra);
}

inline Bytes Riff(std::initializer_list<Bytes> chunks) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes Ramp16(uint32_t count) {
    Bytes b;
    for (uint32_t i = 0; i < count; ++i)
        Put16(b, i * 257);
    return b;
}

inline Bytes Pcm16(const std::vector<int16_t>& samples) {
    Bytes b;
    for (int16_t s : samples)
        Put16(b, uint16_t(s));
    return b;
}

// A "smpl" chunk of `loops` loops whose first runs from `start` to `end`
// (both played, in samples).
inline Bytes Smpl(uint32_t loops, uint32_t start, uint32_t end) {
    Bytes b(28, 0);
    Put32(b, loops);
    Put32(b, 0);  // sampler data
    Put32(b, 0);  // cue point ID
    Put32(b, 0);  // type: forward
    Put32(b, start);
    Put32(b, end);
    Put32(b, 0);  // fraction
    Put32(b, 0);  // play count
    return Chunk("smpl", b);
}

struct CuePoint {
    uint32_t id, offset;
};

// A "cue " chunk: each record gives its ID and its sample offset.
inline Bytes Cue(std::initializer_list<CuePoint> points) {
    Bytes b;
    Put32(b, uint32_t(points.size()));
    for (const CuePoint& p : points) {
        Put32(b, p.id);
        Bytes rest(20, 0);
        rest[16] = uint8_t(p.offset), rest[17] = uint8_t(p.offset >> 8);
        rest[18] = uint8_t(p.offset >> 16), rest[19] = uint8_t(p.offset >> 24);
        b.insert(b.end(), rest.begin(), rest.end());
    }
    return Chunk("cue ", b);
}

// A "LIST" of type "adtl" holding one "labl" per (ID, text).
inline Bytes Labels(std::initializer_list<std::pair<uint32_t, std::string>> labels) {
    Bytes list = {'a', 'd', 't', 'l'};
    for (const auto& [id, text] : labels) {
        Bytes label;
        Put32(label, id);
        label.insert(label.end(), text.begin(), text.end());
        label.push_back(0);
        const Bytes labl = Chunk("labl", label);
        list.insert(list.end(), labl.begin(), labl.end());
    }
    return Chunk("LIST", list);
}

}  // namespace wavbytes
