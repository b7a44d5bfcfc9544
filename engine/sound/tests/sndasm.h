// A small assembler of sound scripts for the tests: instructions with their
// operands, labels for jumps, the list of sound names, and the container the
// cache reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/sound/sndscriptint.h"

class CSndAsm {
public:
    CSndAsm& Op(ESndOp op);
    CSndAsm& Push(int value);
    CSndAsm& Var(ESndOp op, uint8_t n);  // SND_OP_PUSH_VAR, SND_OP_STORE_VAR
    CSndAsm& Jump(ESndOp op, const std::string& label);
    CSndAsm& JumpTo(ESndOp op, unsigned target);
    CSndAsm& Label(const std::string& label);
    CSndAsm& Byte(uint8_t value);  // raw, for broken code
    // Pushes the operands in reverse, so that the instruction pops them in the order given.
    CSndAsm& Call(ESndOp op, std::initializer_list<int> pops);
    CSndAsm& Sound(const std::wstring& name);

    // The instruction bytes, jumps resolved.
    std::vector<uint8_t> Code() const;
    // The script container: the names (chunk 1) and the code (chunk 2), each optional.
    std::vector<uint8_t> Container(bool names = true, bool code = true) const;

private:
    std::vector<uint8_t> m_code;
    std::vector<std::wstring> m_sounds;
    std::map<std::string, unsigned> m_labels;
    std::vector<std::pair<unsigned, std::string>> m_fixups;
};

// The code of a container, compiled as the cache does.
HSndScriptCode SndAsmCompile(const std::vector<uint8_t>& container, const wchar_t name[] = L"script");
