/*
 * Builds script code by appending bytes to m_code, each step returning the assembler so that calls
 * chain. A jump to a label is written as two zeros and noted in m_fixups; Code fills these in on a
 * copy, so a label may be set after the jump that uses it. Container wraps names and code in
 * chunks, and SndAsmCompile loads the result.
 */
#include "engine/sound/tests/sndasm.h"

#include "base/rtl/endian.h"

CSndAsm& CSndAsm::Op(ESndOp op) {
    m_code.push_back(op);
    return *this;
}

CSndAsm& CSndAsm::Push(int value) {
    Op(SND_OP_PUSH);
    // Low byte first: 300 becomes 2C 01 00 00, and -1 becomes four FF bytes.
    for (unsigned i = 0; i < 4; ++i)
        m_code.push_back((uint8_t)((uint32_t)value >> (8 * i)));
    return *this;
}

CSndAsm& CSndAsm::Var(ESndOp op, uint8_t n) {
    Op(op);
    m_code.push_back(n);
    return *this;
}

CSndAsm& CSndAsm::Jump(ESndOp op, const std::string& label) {
    Op(op);
    m_fixups.emplace_back((unsigned)m_code.size(), label);
    m_code.push_back(0);
    m_code.push_back(0);
    return *this;
}

// Takes the offset as given, with no label to match; bits above the low 16 are dropped.
CSndAsm& CSndAsm::JumpTo(ESndOp op, unsigned target) {
    Op(op);
    m_code.push_back((uint8_t)target);
    m_code.push_back((uint8_t)(target >> 8));
    return *this;
}

CSndAsm& CSndAsm::Label(const std::string& label) {
    m_labels[label] = (unsigned)m_code.size();
    return *this;
}

CSndAsm& CSndAsm::Byte(uint8_t value) {
    m_code.push_back(value);
    return *this;
}

CSndAsm& CSndAsm::Call(ESndOp op, std::initializer_list<int> pops) {
    // {1, 2} gives Push(2), Push(1), then op, leaving 1 on top. An empty list emits op alone.
    for (auto it = pops.end(); it != pops.begin();)
        Push(*--it);
    return Op(op);
}

CSndAsm& CSndAsm::Sound(const std::wstring& name) {
    m_sounds.push_back(name);
    return *this;
}

std::vector<uint8_t> CSndAsm::Code() const {
    std::vector<uint8_t> code = m_code;
    for (const auto& [at, label] : m_fixups) {
        // A label that was never set throws here rather than leaving a jump to 0.
        const unsigned target = m_labels.at(label);
        code[at] = (uint8_t)target;
        code[at + 1] = (uint8_t)(target >> 8);
    }
    return code;
}

std::vector<uint8_t> CSndAsm::Container(bool names, bool code) const {
    std::vector<uint8_t> out = {'f', 'f', 'w', 'k', SND_SCRIPT_RIFF_TYPE};
    auto chunk = [&out](uint32_t id, const std::vector<uint8_t>& data) {
        uint8_t header[8];
        LePut32(header, id);
        // The size leaves out the 8 header bytes.
        LePut32(header + 4, (uint32_t)data.size());
        out.insert(out.end(), header, header + 8);
        out.insert(out.end(), data.begin(), data.end());
    };
    if (names) {
        std::vector<uint8_t> strings;
        for (const std::wstring& name : m_sounds) {
            // The extra turn writes the terminating zero: "a.mp3" takes 6 units, 12 bytes.
            for (size_t i = 0; i <= name.size(); ++i) {
                const wchar_t c = i < name.size() ? name[i] : 0;
                strings.push_back((uint8_t)c);
                strings.push_back((uint8_t)(c >> 8));
            }
        }
        chunk(SND_SCRIPT_CHUNK_STRINGS, strings);
    }
    if (code)
        chunk(SND_SCRIPT_CHUNK_CODE, Code());
    return out;
}

HSndScriptCode SndAsmCompile(const std::vector<uint8_t>& container, const wchar_t name[]) {
    HRiff riff = RiffOpen(RIFF_OPEN_NOCOPY, (unsigned)container.size(), container.data());
    HSndScriptCode code = SndScriptLoad(name, riff);
    RiffClose(riff);
    return code;
}
