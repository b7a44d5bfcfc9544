// Test helpers for vs_1_1 token streams, written from the published token
// format alone: an assembler for expected listings and an interpreter that
// runs a stream on one vertex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One instruction per line: "vs_1_1", "def c4, 0.5, 1, 0, 0", "dcl_texcoord1 v8",
// "mad r0.xy, -v7.y, c[a0.x+53], r1.w", "end". Registers r, v, c, a0, oPos,
// oFog, oD, oT; a one-letter swizzle replicates. Fails the test on bad text.
std::vector<uint32_t> VsAssemble(const std::string& listing);

// The reverse, one instruction per line, for messages.
std::string VsDisassemble(const std::vector<uint32_t>& tokens);

struct VsMachine {
    float v[16][4] = {};
    float c[256][4] = {};
    float oPos[4] = {}, oFog[4] = {}, oD[2][4] = {}, oT[8][4] = {};
    // Runs the stream; constants from def instructions overwrite c.
    void Run(const std::vector<uint32_t>& tokens);
};
