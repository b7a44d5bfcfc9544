// What the constant tables' tests share: chunks written field by field, the
// tables' file made of them, the generator's file of test rows, and loading
// them from memory that ends at a no-access page.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/rtl/endian.h"
#include "base/services/riff.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "qm/const/constmission.h"
#include "qm/const/constskill.h"
#include "qm/const/consttable.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

// In a namespace of their own: a test program may also hold the graphics
// recorder's Bytes, and builds its files together.
namespace constrows {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes* out, unsigned v) {
    uint8_t b[2];
    LePut16(b, v);
    out->insert(out->end(), b, b + 2);
}
inline void Put32(Bytes* out, uint32_t v) {
    uint8_t b[4];
    LePut32(b, v);
    out->insert(out->end(), b, b + 4);
}

inline Bytes Container(const std::vector<std::pair<uint32_t, Bytes>>& chunks) {
    HRiff riff = RiffCreate(CONST_TABLES_RIFF_TYPE);
    for (const auto& [id, bytes] : chunks) {
        TArray<uint8_t>* chunk = RiffBeginChunk(riff, id);
        chunk->Append(bytes.data(), (unsigned)bytes.size());
        RiffEndChunk(riff, id);
    }
    TArray<uint8_t> out;
    RiffSerialize(riff, &out);
    RiffClose(riff);
    return Bytes(out.begin(), out.end());
}

inline bool LoadGuarded(const Bytes& bytes) {
    imgtest::CGuarded buffer(bytes.size());
    memcpy(buffer.Ptr(), bytes.data(), bytes.size());
    return ConstTablesLoadData(buffer.Ptr(), (unsigned)bytes.size());
}

// A mission's record for the missions' chunk: the words a test sets, the rest 0.
struct MissionRow {
    uint32_t mission;
    std::vector<std::pair<unsigned, uint32_t>> words;  // {word, value}
};

inline Bytes MissionsChunk(const std::vector<MissionRow>& rows, uint32_t count) {
    Bytes out;
    Put32(&out, count);
    for (const MissionRow& row : rows) {
        Put32(&out, row.mission);
        uint32_t words[CONST_MISSION_WORDS] = {};
        for (const auto& [word, value] : row.words)
            words[word] = value;
        for (uint32_t word : words)
            Put32(&out, word);
    }
    return out;
}
inline Bytes MissionsChunk(const std::vector<MissionRow>& rows) {
    return MissionsChunk(rows, (uint32_t)rows.size());
}

// A chunk of rows {index, words...}, each row given whole.
inline Bytes Rows(const std::vector<std::vector<uint32_t>>& rows) {
    Bytes out;
    Put32(&out, (uint32_t)rows.size());
    for (const std::vector<uint32_t>& row : rows)
        for (uint32_t word : row)
            Put32(&out, word);
    return out;
}

// A skill's row for the skills' chunk: the index, then the record's 40
// words, every "none" field at its none value and the rest 0; a test sets
// the words it needs by their byte offset (Word).
struct SkillRecordRow {
    std::vector<uint32_t> words;
    explicit SkillRecordRow(SkillId skill) : words(1 + CONST_SKILL_BYTES / 4, 0) {
        words[0] = skill;
        Word(0) = skill;
        Word(40) = 51u << 8 | 48u << 16;  // no attribute, no title
        Word(44) = SKILLS;                // no linked skill
        Word(76) = CONST_SKILL_RECHARGE_NONE;
        Word(108) = SKILLS;  // no alternate
        Word(136) = CONST_SKILL_EFFECT_NONE;
    }
    uint32_t& Word(unsigned offset) { return words[1 + offset / 4]; }
};
inline bool LoadSkillRows(const std::vector<SkillRecordRow>& skills) {
    std::vector<std::vector<uint32_t>> rows;
    for (const SkillRecordRow& s : skills)
        rows.push_back(s.words);
    return LoadGuarded(Container({{CONST_CHUNK_SKILLS, Rows(rows)}}));
}

}  // namespace constrows
using namespace constrows;

// The generator's test rows (tools/contentgen/testtables.py) and their named values.
namespace consttest {

const SkillId SKILL_PLAIN = 1, SKILL_ELITE = 2, SKILL_FULL = SKILLS - 1;
const uint32_t ICON_PLAIN = 0x20101, ICON_ELITE = 0x20102, ICON_ELITE_ALT = 0x20103;
const unsigned PVP_ITEM = 5, PVP_UNLOCK = 9;
const uint32_t PVP_ITEM_GEOMETRY = 0x20110, PVP_ITEM_TINT = 7, PVP_ITEM_FLAGS = 0x10000000;
const uint32_t PVP_UNLOCK_GEOMETRY = 0x20111, PVP_UNLOCK_FLAGS = 0x4;

// The tables' file of the test rows, written once per run; empty when the
// generator could not run.
inline const constrows::Bytes& GeneratedTables() {
    static const constrows::Bytes s_tables = [] {
        HostFolder folder("qm-const-tables");
        const bool ran =
            folder.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/constgen' --out-dir '" +
                       folder.Unix("") + "' > '" + folder.Unix("gen.log") + "' 2>&1");
        return ran ? folder.Read("tables.dat") : constrows::Bytes();
    }();
    return s_tables;
}

}  // namespace consttest
