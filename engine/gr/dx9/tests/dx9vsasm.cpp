/*
 * Turns vs_1_1 vertex shader listings into Direct3D 9 token streams, prints such streams as text
 * again and runs them on the CPU. VsAssemble takes a listing line by line and encodes operands
 * through Dest and Source, which share SplitSuffix and Register; VsDisassemble undoes this with
 * RegisterText. VsMachine::Run interprets the same tokens, reading inputs and constants from the
 * machine's members and leaving results in its output registers. The assembler and disassembler
 * share the opcode and usage tables, while Run has the opcodes written out as numbers. Malformed
 * text or tokens are mostly reported as gtest failures, so the code belongs inside a running test.
 */
#include "engine/gr/dx9/tests/dx9vsasm.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// Register types of the token format (bits 28-30).
enum { TEMP = 0, INPUT = 1, CONST = 2, ADDR = 3, RASTOUT = 4, ATTROUT = 5, TEXCRDOUT = 6 };
// Bit 31 marks a token as a parameter, bit 13 adds a0.x to a constant's number, and bit 24 is the
// negate modifier of a source.
const uint32_t PARAM = 0x80000000, RELATIVE = 0x2000, NEGATE = 0x01000000;

// The sources count leaves out the destination. The disassembler needs it to know how far to step,
// since shader model 1 tokens carry no instruction length.
struct OpInfo {
    const char* name;
    uint32_t code;
    unsigned sources;
};
// The codes are those of the Direct3D token format. An instruction added here also needs a case in
// VsMachine::Run, and its number of sources has to agree with the fetches there.
const OpInfo OPS[] = {{"mov", 1, 1},  {"add", 2, 2},  {"mad", 4, 3},   {"mul", 5, 2},   {"rcp", 6, 1},
                      {"rsq", 7, 1},  {"dp3", 8, 2},  {"dp4", 9, 2},   {"min", 10, 2},  {"max", 11, 2},
                      {"slt", 12, 2}, {"m4x4", 20, 2}, {"m4x3", 21, 2}, {"m3x3", 23, 2}};
// The position in this table is the usage code written to the token, so the order must stay:
// texcoord is 5, color is 10.
const char* const USAGES[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord",
                              "tangent", "binormal", "tessfactor", "positiont", "color"};

int Component(char c) {
    switch (c) {
    case 'x':
        return 0;
    case 'y':
        return 1;
    case 'z':
        return 2;
    case 'w':
        return 3;
    default:
        // Reports the bad letter and goes on as x, so that the rest of the listing is still
        // assembled.
        ADD_FAILURE() << "component " << c;
        return 0;
    }
}

std::string Trim(const std::string& s) {
    // When the text is blank both searches find nothing, so the result is decided by the first
    // before any arithmetic on the second.
    const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Gives the type and number bits without PARAM, mask or swizzle. The longer prefixes are tested
// before the single letters: the switch would take c[a0.x+12] for a plain c and read no number.
// Here it becomes 0x2000200C.
uint32_t Register(const std::string& text) {
    // strtoul stops at the first character that is no digit, such as the closing bracket, and
    // gives 0 when there is none.
    auto number = [&](size_t at) { return (uint32_t)strtoul(text.c_str() + at, nullptr, 10); };
    if (text.rfind("c[a0.x+", 0) == 0)
        return CONST << 28 | RELATIVE | number(7);
    if (text == "oPos")
        return RASTOUT << 28;
    if (text == "oFog")
        return RASTOUT << 28 | 1;
    if (text == "a0")
        return ADDR << 28;
    if (text.rfind("oD", 0) == 0)
        return ATTROUT << 28 | number(2);
    if (text.rfind("oT", 0) == 0)
        return TEXCRDOUT << 28 | number(2);
    switch (text[0]) {
    case 'r':
        return TEMP << 28 | number(1);
    case 'v':
        return INPUT << 28 | number(1);
    case 'c':
        return CONST << 28 | number(1);
    default:
        ADD_FAILURE() << "register " << text;
        return 0;
    }
}

// The register text and what follows its last dot (not the dot inside c[a0.x+n]).
void SplitSuffix(const std::string& text, std::string* reg, std::string* suffix) {
    // Searching from the bracket skips the dot in the index: c[a0.x+3].xy splits into c[a0.x+3]
    // and xy.
    const size_t bracket = text.find(']');
    const size_t dot = text.find('.', bracket == std::string::npos ? 0 : bracket);
    *reg = text.substr(0, dot);
    *suffix = dot == std::string::npos ? "" : text.substr(dot + 1);
}

uint32_t Dest(const std::string& text) {
    std::string reg, mask;
    SplitSuffix(text, &reg, &mask);
    // Without a mask all four components are written. Otherwise each letter sets its bit, x
    // lowest: r1.xz has mask 5 and becomes 0x80050001.
    uint32_t bits = mask.empty() ? 0xF : 0;
    for (char c : mask)
        bits |= 1u << Component(c);
    return PARAM | Register(reg) | bits << 16;
}

uint32_t Source(std::string text) {
    uint32_t token = PARAM;
    if (text[0] == '-') {
        token |= NEGATE;
        text = text.substr(1);
    }
    std::string reg, swizzle;
    SplitSuffix(text, &reg, &swizzle);
    // Each component takes two bits, x lowest, so the default xyzw is 0xE4. A single letter stands
    // for all four: -c3.x becomes 0xA1000003.
    if (swizzle.empty())
        swizzle = "xyzw";
    if (swizzle.size() == 1)
        swizzle = std::string(4, swizzle[0]);
    EXPECT_EQ(swizzle.size(), 4u) << text;
    uint32_t bits = 0;
    // Bounded by the text as well, so a swizzle of the wrong length is reported above without
    // reading past its end.
    for (unsigned i = 0; i < 4 && i < swizzle.size(); ++i)
        bits |= (uint32_t)Component(swizzle[i]) << (2 * i);
    return token | Register(reg) | bits << 16;
}

std::vector<std::string> Operands(const std::string& rest) {
    std::vector<std::string> out;
    std::stringstream stream(rest);
    std::string item;
    while (std::getline(stream, item, ','))
        out.push_back(Trim(item));
    return out;
}

std::string RegisterText(uint32_t token) {
    // The number is in the low 11 bits, below the relative flag at bit 13, so an indexed constant
    // still gives its plain offset.
    const unsigned type = (token >> 28) & 7, n = token & 0x7FF;
    std::ostringstream out;
    switch (type) {
    case TEMP:
        out << "r" << n;
        break;
    case INPUT:
        out << "v" << n;
        break;
    case CONST:
        if (token & RELATIVE)
            out << "c[a0.x+" << n << "]";
        else
            out << "c" << n;
        break;
    case ADDR:
        out << "a0";
        break;
    case RASTOUT:
        out << (n ? "oFog" : "oPos");
        break;
    case ATTROUT:
        out << "oD" << n;
        break;
    case TEXCRDOUT:
        out << "oT" << n;
        break;
    default:
        out << "?" << type;
    }
    return out.str();
}

}  // namespace

std::vector<uint32_t> VsAssemble(const std::string& listing) {
    std::vector<uint32_t> tokens;
    std::stringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty())
            continue;
        // The name ends at the first space. A line without one, such as end, has no operands.
        const size_t space = line.find(' ');
        const std::string op = line.substr(0, space);
        const std::vector<std::string> args = space == std::string::npos ? std::vector<std::string>{}
                                                                         : Operands(line.substr(space + 1));
        if (op == "vs_1_1") {
            tokens.push_back(0xFFFE0101);
        } else if (op == "end") {
            tokens.push_back(0x0000FFFF);
        } else if (op == "def") {
            // A def is its opcode, a destination and four raw float bit patterns, six tokens in
            // all; 1.0 goes in as 0x3F800000. The line must hold a register and four numbers.
            tokens.push_back(81);
            tokens.push_back(Dest(args[0]));
            for (unsigned i = 1; i <= 4; ++i)
                tokens.push_back(std::bit_cast<uint32_t>(strtof(args[i].c_str(), nullptr)));
        } else if (op.rfind("dcl_", 0) == 0) {
            std::string usage = op.substr(4);
            uint32_t index = 0;
            // Digits at the end of the usage are its index: dcl_texcoord1 gives usage 5 and index
            // 1, or 0x80010005. Without digits the index is 0.
            const size_t digit = usage.find_first_of("0123456789");
            if (digit != std::string::npos) {
                index = (uint32_t)strtoul(usage.c_str() + digit, nullptr, 10);
                usage = usage.substr(0, digit);
            }
            // 99 lies outside the table and so marks a usage that was not found.
            uint32_t code = 99;
            for (uint32_t u = 0; u < std::size(USAGES); ++u) {
                if (usage == USAGES[u])
                    code = u;
            }
            EXPECT_NE(code, 99u) << line;
            tokens.push_back(31);
            tokens.push_back(PARAM | index << 16 | code);
            tokens.push_back(Dest(args[0]));
        } else {
            const OpInfo* info = nullptr;
            for (const OpInfo& o : OPS) {
                if (op == o.name)
                    info = &o;
            }
            // The operands are the destination plus the sources, four for mad. A line that doesn't
            // fit is dropped whole, so no half instruction upsets the tokens after it.
            if (!info || args.size() != info->sources + 1) {
                ADD_FAILURE() << "bad line: " << line;
                continue;
            }
            tokens.push_back(info->code);
            tokens.push_back(Dest(args[0]));
            for (unsigned i = 1; i < args.size(); ++i)
                tokens.push_back(Source(args[i]));
        }
    }
    return tokens;
}

// Each branch steps over exactly the parameters of its instruction, so i stands on an opcode at
// the start of every round. Floats are printed with the stream's default six digits, so a constant
// may lose precision on the way through text.
std::string VsDisassemble(const std::vector<uint32_t>& tokens) {
    std::ostringstream out;
    static const char XYZW[] = "xyzw";
    for (size_t i = 0; i < tokens.size();) {
        const uint32_t t = tokens[i++];
        if (t == 0xFFFE0101) {
            out << "vs_1_1\n";
            continue;
        }
        if (t == 0x0000FFFF) {
            out << "end\n";
            continue;
        }
        // A def or dcl cut off by the end of the stream fails its length check, finds no entry in
        // OPS and is printed as an unknown token.
        if (t == 81 && i + 5 <= tokens.size()) {
            out << "def " << RegisterText(tokens[i]);
            for (unsigned k = 1; k <= 4; ++k)
                out << ", " << std::bit_cast<float>(tokens[i + k]);
            out << "\n";
            i += 5;
            continue;
        }
        if (t == 31 && i + 2 <= tokens.size()) {
            const uint32_t usage = tokens[i] & 0x1F;
            out << "dcl_" << (usage < std::size(USAGES) ? USAGES[usage] : "?");
            // Index 0 is left out, so dcl_texcoord0 comes back as dcl_texcoord.
            if (tokens[i] >> 16 & 0xF)
                out << (tokens[i] >> 16 & 0xF);
            out << " " << RegisterText(tokens[i + 1]) << "\n";
            i += 2;
            continue;
        }
        const OpInfo* info = nullptr;
        for (const OpInfo& o : OPS) {
            if (t == o.code)
                info = &o;
        }
        // Only the one token is used up here, so the tokens behind an unknown opcode are then read
        // as opcodes themselves.
        if (!info || i + 1 + info->sources > tokens.size()) {
            out << "?? 0x" << std::hex << t << std::dec << "\n";
            continue;
        }
        const uint32_t dst = tokens[i++];
        out << info->name << " " << RegisterText(dst);
        const unsigned mask = dst >> 16 & 0xF;
        if (mask != 0xF) {
            out << ".";
            for (unsigned c = 0; c < 4; ++c) {
                if (mask >> c & 1)
                    out << XYZW[c];
            }
        }
        for (unsigned s = 0; s < info->sources; ++s) {
            const uint32_t src = tokens[i++];
            out << ", " << (src & NEGATE ? "-" : "") << RegisterText(src);
            const unsigned swz = src >> 16 & 0xFF;
            // 0xE4 is the plain xyzw and isn't printed. The four values with equal bit pairs print
            // as one letter, as 0x55 for y; others print in full, as 0x1B for wzyx.
            if (swz != 0xE4) {
                out << ".";
                const bool replicate = swz == 0 || swz == 0x55 || swz == 0xAA || swz == 0xFF;
                for (unsigned c = 0; c < (replicate ? 1u : 4u); ++c)
                    out << XYZW[swz >> (2 * c) & 3];
            }
        }
        out << "\n";
    }
    return out.str();
}

void VsMachine::Run(const std::vector<uint32_t>& tokens) {
    // Temporaries start at zero in each run. Constants are members, so values set beforehand, or
    // by a def, remain after it.
    float r[32][4] = {};
    int a0 = 0;
    auto fetch = [&](uint32_t token, float out[4]) {
        const unsigned type = (token >> 28) & 7, n = token & 0x7FF;
        const float* reg = nullptr;
        switch (type) {
        case TEMP:
            reg = r[n];
            break;
        case INPUT:
            reg = v[n];
            break;
        case CONST: {
            // With a0 at 6, c[a0.x+4] reads constant 10. An index outside 0 to 255 is reported,
            // and the mask below then keeps the read inside the array.
            const int index = (int)n + ((token & RELATIVE) ? a0 : 0);
            EXPECT_TRUE(index >= 0 && index < 256);
            reg = c[index & 255];
            break;
        }
        default:
            ADD_FAILURE() << "source type " << type;
            reg = r[0];
        }
        for (unsigned i = 0; i < 4; ++i) {
            // The swizzle picks the component first, and the sign is applied to what was picked.
            out[i] = reg[token >> (16 + 2 * i) & 3];
            if (token & NEGATE)
                out[i] = -out[i];
        }
    };
    auto store = [&](uint32_t token, const float value[4]) {
        const unsigned type = (token >> 28) & 7, n = token & 0x7FF, mask = token >> 16 & 0xF;
        float* reg = nullptr;
        switch (type) {
        case TEMP:
            reg = r[n];
            break;
        case ADDR:
            // The address register takes only x, rounded down rather than towards zero: -0.5
            // becomes -1.
            a0 = (int)floorf(value[0]);
            return;
        case RASTOUT:
            reg = n ? oFog : oPos;
            break;
        case ATTROUT:
            reg = oD[n & 1];
            break;
        case TEXCRDOUT:
            reg = oT[n & 7];
            break;
        default:
            ADD_FAILURE() << "destination type " << type;
            return;
        }
        for (unsigned i = 0; i < 4; ++i) {
            // Components outside the mask keep their old value, so a register can be filled by
            // several instructions.
            if (mask >> i & 1)
                reg[i] = value[i];
        }
    };
    auto dot = [](const float* a, const float* b, unsigned n) {
        float sum = 0;
        for (unsigned i = 0; i < n; ++i)
            sum += a[i] * b[i];
        return sum;
    };
    // Skips the version token, which has to be the first one in the stream.
    size_t i = 1;
    while (i < tokens.size() && tokens[i] != 0x0000FFFF) {
        const uint32_t op = tokens[i++];
        // Constants are written when the def is reached, so it has to come before the instructions
        // that read them.
        if (op == 81) {
            const unsigned n = tokens[i] & 0x7FF;
            for (unsigned k = 0; k < 4; ++k)
                c[n][k] = std::bit_cast<float>(tokens[i + 1 + k]);
            i += 5;
            continue;
        }
        // Declarations have no effect here: the caller fills the v registers by number, whatever
        // their usage is.
        if (op == 31) {
            i += 2;
            continue;
        }
        const uint32_t dst = tokens[i++];
        float a[4], b[4], d[4] = {}, res[4] = {};
        // All sources are copied out before the result is stored, so an instruction may write a
        // register it also reads.
        fetch(tokens[i++], a);
        if (op != 1 && op != 6 && op != 7)
            fetch(tokens[i++], b);
        if (op == 4)
            fetch(tokens[i++], d);
        const uint32_t matrix = tokens[i - 1];
        // Reads the register k places after the matrix operand, keeping its swizzle and modifiers:
        // m4x4 with c4 uses c4 to c7. The operand is the last token fetched, which for these
        // opcodes is the second source.
        auto row = [&](unsigned k, float out[4]) { fetch((matrix & ~0x7FFu) | ((matrix & 0x7FF) + k), out); };
        switch (op) {
        case 1:
            memcpy(res, a, sizeof(res));
            break;
        case 2:
        case 5:
        case 4:
        case 10:
        case 11:
        case 12:
            for (unsigned k = 0; k < 4; ++k) {
                res[k] = op == 2 ? a[k] + b[k]
                       : op == 5 ? a[k] * b[k]
                       : op == 4 ? a[k] * b[k] + d[k]
                       : op == 10 ? fminf(a[k], b[k])
                       : op == 11 ? fmaxf(a[k], b[k])
                                  : (a[k] < b[k] ? 1.0f : 0.0f);
            }
            break;
        case 6:
        case 7:
            // Both read the fourth component after the swizzle: r0.x puts x there, while a bare r0
            // uses w. A value of 4 gives 0.25 for rcp and 0.5 for rsq, in all components; the mask
            // picks among them.
            for (float& x : res)
                x = op == 6 ? 1.0f / a[3] : 1.0f / sqrtf(fabsf(a[3]));
            break;
        case 8:
        case 9:
            for (float& x : res)
                x = dot(a, b, op == 8 ? 3 : 4);
            break;
        case 20:
        case 21:
        case 23: {
            // m4x4 is four rows of four, m4x3 three rows of four, m3x3 three of three. With three
            // rows the fourth result stays 0, which is stored too unless the mask leaves out w.
            const unsigned rows = op == 20 ? 4 : 3, width = op == 23 ? 3 : 4;
            for (unsigned k = 0; k < rows; ++k) {
                float m[4];
                row(k, m);
                res[k] = dot(a, m, width);
            }
            break;
        }
        default:
            // The run ends here, since the operand count of an unknown opcode isn't known and the
            // next instruction can't be found.
            ADD_FAILURE() << "opcode " << op;
            return;
        }
        store(dst, res);
    }
}
