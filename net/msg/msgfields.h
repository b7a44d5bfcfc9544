// Reading a received message as its handler gets it: the id, then a 32-bit
// slot per value field and a room of its count UTF-16 units per text field.
// The unpacking has checked every length and terminated every text, so a
// handler reads fields in order (U, F, S) or, in a message of value fields
// only, by their place (U(i), F(i)).
#pragma once

#include <cstdint>
#include <cstring>

class MsgFields {
public:
    explicit MsgFields(const void* msg) : m_first(static_cast<const uint8_t*>(msg) + 4), m_at(m_first) {}

    uint32_t U() {
        const uint32_t v = Word(m_at);
        m_at += 4;
        return v;
    }
    float F() {
        const float f = Float(m_at);
        m_at += 4;
        return f;
    }
    // The text of a field whose room is chars units.
    const wchar_t* S(unsigned chars) {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(m_at);
        m_at += chars * sizeof(wchar_t);
        return text;
    }

    uint32_t U(unsigned field) const { return Word(m_first + field * 4); }
    float F(unsigned field) const { return Float(m_first + field * 4); }

private:
    static uint32_t Word(const uint8_t* at) {
        uint32_t v;
        memcpy(&v, at, 4);
        return v;
    }
    static float Float(const uint8_t* at) {
        float f;
        memcpy(&f, at, 4);
        return f;
    }

    const uint8_t* m_first;
    const uint8_t* m_at;
};

// A received message's 32-bit word at index (0 is the id).
inline uint32_t MsgWord(const void* msg, unsigned index) {
    return MsgFields(msg).U(index - 1);
}
