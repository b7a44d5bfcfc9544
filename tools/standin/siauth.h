// The authentication and game servers' message tables, from the servers' own
// side, and the message structures a test builds and reads field by field in
// the layout the codec carries (32-bit id; fields in their memory widths).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/sicodec.h"

namespace standin {

// Authentication server: what it reads from the client and what it writes.
const Defs& AuthClientDefs();
const Defs& AuthServerDefs();
// Game server's command channel.
const Defs& GameClientDefs();
const Defs& GameServerDefs();

class MsgBuilder {
public:
    explicit MsgBuilder(uint32_t id) { V(id); }
    MsgBuilder& V(uint32_t value);
    MsgBuilder& B(const void* data, size_t bytes);
    MsgBuilder& S(const std::wstring& text, unsigned chars);  // a room of chars characters
    MsgBuilder& Data(const void* data, uint32_t count, size_t roomBytes, unsigned elementBytes = 1);
    const void* Ptr() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

class MsgReader {
public:
    explicit MsgReader(const std::vector<uint8_t>& memory) : m_memory(memory) { V(); }
    uint32_t V();
    std::vector<uint8_t> B(size_t bytes);
    std::wstring S(unsigned chars);
    std::vector<uint8_t> Data(size_t roomBytes, unsigned elementBytes = 1);
    bool AtEnd() const { return m_pos == m_memory.size(); }

private:
    const std::vector<uint8_t>& m_memory;
    size_t m_pos = 0;
};

// The stand-in login library's rules, shared with the tests that judge the
// login: the portal user id of an account name and the token it hands out.
void PortalUserId(const std::wstring& account, uint8_t userId[16]);
void PortalToken(const uint8_t userId[16], uint8_t token[16]);

}  // namespace standin
