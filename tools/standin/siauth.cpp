/*
 * Describes the messages of the authentication and game command channels as rows of field words,
 * and packs and unpacks message memory field by field. The builder and the reader do not consult
 * the rows: a caller has to add or read the fields in the row's order and widths itself. Each
 * table is built at its first use and then shared by reference.
 */
#include "tools/standin/siauth.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "tools/standin/siportalrule.h"

namespace standin {
namespace {

// Field words in the servers' notation: type, log2 of the element size, count.
constexpr uint32_t F(unsigned type, unsigned index, unsigned count) {
    // The type takes bits 0 to 3, the size's log2 bits 4 to 7 and the count the bits above. A text
    // of 20 characters, F(7, 1, 20), is 7 | 0x10 | 0x1400 = 0x1417.
    return type | index << 4 | count << 8;
}
const uint32_t v = F(4, 0, 4);  // also t, the transaction id
const uint32_t i1 = F(4, 0, 1);
const uint32_t i2 = F(4, 0, 2);
constexpr uint32_t b(unsigned n) {
    return F(5, 0, n);
}
constexpr uint32_t h(unsigned n) {
    return F(9, 0, n);
}
// The count is in 16-bit characters, not bytes: s(20) takes 40 bytes of message memory, the width
// that S(text, 20) writes.
constexpr uint32_t s(unsigned n) {
    return F(7, 1, n);
}
const uint32_t DATA_BYTES = F(6, 0, 0);
constexpr uint32_t data(unsigned n) {
    return F(11, 0, n);
}
constexpr uint32_t data4(unsigned n) {
    return F(11, 2, n);
}
const uint32_t items11 = F(12, 0, 11);
const uint32_t t = v;

using Table = std::initializer_list<std::initializer_list<uint32_t>>;

// A row is the message id followed by its field words, and the length passed on includes the id:
// {0x06, t, v} is added as 3 words.
Defs Make(Table table) {
    Defs defs;
    for (const auto& row : table) {
        std::vector<uint32_t> words(row);
        defs.Add(words.data(), (unsigned)words.size());
    }
    return defs;
}

// Variable data takes two neighbouring words in a row. A macro can put both into the braces, where
// a function call would yield a single element.
#define DATA(n) data(n), DATA_BYTES
#define DATA4(n) data4(n), DATA_BYTES

}  // namespace

const Defs& AuthClientDefs() {
    // A local static is initialised once, even if several threads call first, and lives until the
    // program ends, so the address of the table may be kept.
    static const Defs s_defs = Make({
        {0x00, v},
        {0x01, s(32), s(32)},
        {0x02, v, b(16)},
        {0x04, t, v, h(20), s(64), s(20), s(20)},
        {0x05, t, v, h(20), h(20), s(64)},
        {0x06, t, v},
        {0x07, t, s(20)},
        {0x08, t, s(20)},
        {0x09, t, s(20), DATA(64)},
        {0x0A, t, s(20)},
        {0x0B, t, v, v, v},
        {0x0C, t, v, b(16)},
        {0x0D, v},
        {0x0E, v},
        {0x0F, DATA(92), b(16)},
        {0x10, v},
        {0x11, s(256)},
        {0x12, t, v, h(20), s(64), s(104), s(20), s(20)},
        {0x14, t, v, s(64), s(64), s(256)},
        {0x15, t},
        {0x16, v},
        {0x17, t},
        {0x18, t, s(64)},
        {0x19, t, v, h(20), h(20)},
        {0x1A, t, v, s(20), s(20)},
        {0x1B, t, b(16), s(20)},
        {0x1D, t, v},
        {0x1F, t, v, v, v, v, v, s(64), s(16), s(256), s(32), s(28), s(28), s(32), s(32), s(28), s(4), s(32), s(4),
         s(28), s(12), s(20), s(64)},
        {0x20, t, DATA(512)},
        {0x21, t, v},
        {0x22, t},
        {0x23, v},
        {0x24, t, s(64), s(16)},
        {0x25, t, v, v, v, v, b(16)},
        {0x26, i1},
        {0x27, t},
        {0x28, t, s(28), s(28), s(32), s(32), s(12), s(28), s(28)},
        {0x29, t, v, v, v, v, v},
        {0x2A, t, s(20), s(20)},
        {0x2B, t, DATA4(128), DATA4(128)},
        {0x2C, t, v, v, v, v, v, s(32), s(64), s(64), s(28), s(4), s(4), s(12), s(8), s(32), s(28), s(64), s(64),
         s(10), s(6), DATA4(128), DATA4(128)},
        {0x2D, t},
        {0x2E},
        {0x30, t},
        {0x31, v},
        {0x32, t, s(12)},
        {0x33, t, v, v, v, s(18)},
        {0x34, t, v, v},
        {0x35, t},
        {0x36, t, v, v, v, v, v, b(256), s(32), s(64), s(64), s(28), s(4), s(4), s(12), s(8), s(32), s(28), s(64),
         s(64), s(10), DATA4(128), DATA4(128)},
        {0x37, t, s(20), s(20)},
        {0x38, t, b(16), b(16), s(20), s(20)},
        {0x300, t, s(64), h(20)},
    });
    return s_defs;
}

const Defs& AuthServerDefs() {
    // Ids are counted per direction: 0x04 here is a transaction id and a text, while 0x04 from the
    // client has six fields. A message must be looked up in its sender's table.
    static const Defs s_defs = Make({
        {0x00, v},
        {0x01, v, v, v, v},
        {0x02, t, v},
        {0x03, t, v},
        {0x04, t, s(2048)},
        {0x05, t, s(28), s(28), s(32), s(32), s(12), s(28), s(28)},
        {0x07, t, b(16), v, s(20), DATA(64)},
        {0x08, t, v, b(24), v},
        {0x09, t, v, v, b(24), v},
        {0x0A, t, v, b(16), s(20)},
        {0x0B, v, b(16), s(20), s(20)},
        {0x0C, v, s(20), s(256)},
        {0x0D, v, v, s(256), s(256)},
        {0x0E, t, v, DATA(32)},
        {0x10, v, v, b(16), s(20), s(20), s(256)},
        {0x11, t, v, v, b(8), b(8), b(16), b(16), v, DATA(200), i1, v},
        {0x12, v, v, b(16), s(20), s(20), s(256)},
        {0x13, v},
        {0x14, t, v},
        {0x16, t, DATA(2048)},
        {0x17, DATA(4096)},
        {0x18, v, b(8), b(8), DATA(200)},
        {0x1A, t, items11, i1, i1},
        {0x1B, t, v, v, v},
        {0x1C, t, v},
        {0x1D, t, v, v},
        {0x1E, t, v, v, v, v, v, v, v, v},
        {0x1F, t, DATA4(16), DATA4(16)},
        {0x20, v, i2, i1, i1, s(20)},
        {0x21, v, i2, i1, i1, s(20)},
        {0x22, t, b(12)},
        {0x23, t, v, b(16), b(16), b(16), s(16)},
        {0x24, t, v, v, s(4), s(20), s(16)},
        {0x26, t, v},
    });
    return s_defs;
}

const Defs& GameClientDefs() {
    // The game-command channel's, then the character channel's: the
    // controlled character's movement (x and y as float bits).
    static const Defs s_defs = Make({{0x09},
                                     {0x0B, v},
                                     {0x43, v, v, v, v},  // x, y, plane, movement kind
                                     {0x44, v, v, v, v},  // x, y, plane, extra: a ground point
                                     {0x46, v},           // rotation
                                     {0x4D, v, v, v},     // x, y, plane: stop there
                                     {0x4E, v, v, v, v}});  // x, y, plane, extra: a map point
    return s_defs;
}

const Defs& GameServerDefs() {
    // A row of an id alone, such as 0x0C, is a message without fields.
    static const Defs s_defs = Make({{0x0A, t, v}, {0x0B, v}, {0x0C}, {0x0D, v}, {0x0E, v, v, s(256), s(256)}});
    return s_defs;
}

MsgBuilder& MsgBuilder::V(uint32_t value) {
    return B(&value, sizeof(value));
}

// Bytes are appended as they lie in memory, with no padding between fields. Returning the builder
// lets the calls be chained in the row's order.
MsgBuilder& MsgBuilder::B(const void* data, size_t bytes) {
    const uint8_t* p = (const uint8_t*)data;
    m_bytes.insert(m_bytes.end(), p, p + bytes);
    return *this;
}

// The field has a fixed width: a shorter text is filled up with zeros, a longer one is cut. A text
// of exactly that many characters leaves no room for a closing zero, which the reader allows for.
MsgBuilder& MsgBuilder::S(const std::wstring& text, unsigned chars) {
    std::vector<uint16_t> room(chars, 0);
    for (size_t i = 0; i < text.size() && i < chars; ++i)
        room[i] = (uint16_t)text[i];
    return B(room.data(), 2 * (size_t)chars);
}

// Writes the element count, then the whole room whatever the count. Three 4-byte elements in a
// room of 16 bytes give the word 3, 12 bytes of data and 4 zero bytes. Null data leaves the room
// zeroed, with the count still written.
MsgBuilder& MsgBuilder::Data(const void* data, uint32_t count, size_t roomBytes, unsigned elementBytes) {
    V(count);
    std::vector<uint8_t> room(roomBytes, 0);
    if (data)
        memcpy(room.data(), data, std::min(roomBytes, (size_t)count * elementBytes));
    return B(room.data(), roomBytes);
}

// Reading past the end gives 0 instead of failing, and the position moves on regardless, so the
// reads after it come out empty too.
uint32_t MsgReader::V() {
    uint32_t value = 0;
    if (m_pos + 4 <= m_memory.size())
        memcpy(&value, m_memory.data() + m_pos, 4);
    m_pos += 4;
    return value;
}

// A field is read whole or not at all: with 10 bytes left, asking for 16 returns 16 zeros, not the
// 10 that remain.
std::vector<uint8_t> MsgReader::B(size_t bytes) {
    std::vector<uint8_t> out(bytes, 0);
    if (m_pos + bytes <= m_memory.size())
        memcpy(out.data(), m_memory.data() + m_pos, bytes);
    m_pos += bytes;
    return out;
}

// The full width is consumed even when the text ends early, which leaves the position at the next
// field. Characters are joined low byte first.
std::wstring MsgReader::S(unsigned chars) {
    const std::vector<uint8_t> room = B(2 * (size_t)chars);
    std::wstring text;
    for (unsigned i = 0; i < chars; ++i) {
        const wchar_t c = (wchar_t)(room[2 * i] | room[2 * i + 1] << 8);
        if (!c)
            break;
        text.push_back(c);
    }
    return text;
}

// The counterpart of the builder's Data: the whole room is consumed, then cut to the elements in
// use. A count of 3 with 4-byte elements returns 12 bytes of a 16-byte room; a count beyond the
// room returns the room.
std::vector<uint8_t> MsgReader::Data(size_t roomBytes, unsigned elementBytes) {
    const uint32_t count = V();
    std::vector<uint8_t> room = B(roomBytes);
    room.resize(std::min(roomBytes, (size_t)count * elementBytes));
    return room;
}

void PortalUserId(const std::wstring& account, uint8_t userId[16]) {
    PortalRuleUserId(account.c_str(), userId);
}

// Takes the id that PortalUserId fills in, so the two are called in that order to get from an
// account name to its token.
void PortalToken(const uint8_t userId[16], uint8_t token[16]) {
    PortalRuleToken(userId, token);
}

}  // namespace standin
