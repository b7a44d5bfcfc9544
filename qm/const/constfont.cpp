// The font table: the program's defaults and the rows of the constant tables' file.
#include "qm/const/constfont.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "qm/const/constint.h"

namespace {

// Holds one font table of 120 records and 13 character ranges and hands it out by reference. Its
// defaults are made on first use, with heights for language 0 only and empty names. A load decodes
// and checks both chunks into local copies, and replaces the shared table and name pool only when
// nothing was refused. Loaded names are pointers into that pool, so table and pool have to change
// together.
const unsigned LANGUAGE0_HEIGHTS[CONST_FONT_STEPS][CONST_FONT_SIZES] = {
    {12, 12, 12, 14, 16, 16, 24, 52},
    {14, 14, 14, 16, 18, 18, 28, 60},
    {16, 16, 16, 18, 21, 21, 33, 70},
};

// The chunk: 13 ranges {u16 first, u16 last}, a u32 record count, then records
// {u8 language, u8 step, u8 size, u8 0, u32 flags, u32 width, u32 height,
// 13 x u32 name offsets in UTF-16 units of the names chunk (all ones: none)}.
const unsigned RANGE_BYTES = 4;
// This is 13 x 4 + 4 = 56 bytes, and a record takes 16 + 4 x 13 = 68, so a chunk of 2 records must
// be exactly 192 bytes long.
const unsigned HEADER_BYTES = CONST_FONT_FILES * RANGE_BYTES + 4;
const unsigned RECORD_BYTES = 16 + 4 * CONST_FONT_FILES;
const uint32_t NAME_ABSENT = 0xFFFFFFFF;
const wchar_t NO_NAME[] = L"";

ConstFontTableData s_table;
TArray<wchar_t> s_names;  // the loaded names, each terminated
bool s_ready;

// Maps a language id to its place in the table: id 6 is at place 2, while id 2 is not listed and
// gives -1.
int LanguageIndex(unsigned language) {
    for (unsigned i = 0; i < CONST_FONT_LANGUAGES; ++i) {
        if (CONST_FONT_LANGUAGE_IDS[i] == language)
            return (int)i;
    }
    return -1;
}

// Language place 2, step 1 and size 3 give (2 x 3 + 1) x 8 + 3 = 59; the last record is 119.
// Callers check the ranges first, as a size of 8 would land in the next step.
unsigned RecordIndex(unsigned languageIndex, unsigned step, unsigned size) {
    return (languageIndex * CONST_FONT_STEPS + step) * CONST_FONT_SIZES + size;
}

void SetDefaults(ConstFontTableData* table) {
    for (unsigned li = 0; li < CONST_FONT_LANGUAGES; ++li) {
        for (unsigned step = 0; step < CONST_FONT_STEPS; ++step) {
            for (unsigned size = 0; size < CONST_FONT_SIZES; ++size) {
                ConstFontRecord& record = table->records[RecordIndex(li, step, size)];
                // Languages other than 0 start with height 0, which means no font, until a chunk
                // gives them one.
                record = {CONST_FONT_LANGUAGE_IDS[li], step, size, 0, 0, li ? 0 : LANGUAGE0_HEIGHTS[step][size], {}};
                for (const wchar_t*& name : record.fileNames)
                    name = NO_NAME;
            }
        }
    }
    for (ConstFontRange& range : table->ranges)
        range = {0, 0};
}

void EnsureReady() {
    if (!s_ready) {
        SetDefaults(&s_table);
        s_ready = true;
    }
}

// A name starts inside the pool and ends in it within the longest name allowed.
bool NameFits(const TArray<wchar_t>& pool, uint32_t offset) {
    if (offset == NAME_ABSENT)
        return true;
    if (offset >= pool.Count())
        return false;
    // The search stops at the pool's end or after 260 units, whichever comes first: in a pool of
    // 300 units, offset 100 is searched up to 300 and offset 10 up to 270.
    const unsigned end = pool.Count() - offset < CONST_FONT_NAME_CHARS ? pool.Count() : offset + CONST_FONT_NAME_CHARS;
    for (unsigned i = offset; i < end; ++i) {
        if (!pool[i])
            return true;
    }
    return false;
}

bool Damaged(const char what[]) {
    LogPrintf(LOG_ERROR, "Const: The font table is damaged (%s); keeping its defaults", what);
    return false;
}

}  // namespace

const ConstFontTableData& ConstFontTable() {
    EnsureReady();
    return s_table;
}

const ConstFontRecord* ConstFontFind(unsigned language, unsigned step, unsigned size) {
    ASSERT(step < CONST_FONT_STEPS);
    ASSERT(size < CONST_FONT_SIZES);
    const int li = LanguageIndex(language);
    return li < 0 ? nullptr : &ConstFontTable().records[RecordIndex((unsigned)li, step, size)];
}

bool IConstFontLoad(const uint8_t* data, unsigned bytes, const uint8_t* names, unsigned nameBytes) {
    if (bytes < HEADER_BYTES)
        return Damaged("too short");
    ConstFontTableData table;
    SetDefaults(&table);
    for (unsigned i = 0; i < CONST_FONT_FILES; ++i) {
        const uint8_t* p = data + i * RANGE_BYTES;
        table.ranges[i] = {LeGet16(p), LeGet16(p + 2)};
        if (!table.ranges[i].first || table.ranges[i].first > table.ranges[i].last)
            return Damaged("character range");
    }
    const uint32_t count = LeGet32(data + CONST_FONT_FILES * RANGE_BYTES);
    // Bounding the count here keeps the multiplication in the size check below from overflowing.
    if (count > CONST_FONT_RECORDS)
        return Damaged("record count");
    if (bytes != HEADER_BYTES + count * RECORD_BYTES)
        return Damaged("size");

    TArray<wchar_t> pool;
    pool.SetCountExact(nameBytes / 2);
    for (unsigned i = 0; i < pool.Count(); ++i)
        pool[i] = (wchar_t)LeGet16(names + 2 * i);

    bool seen[CONST_FONT_RECORDS] = {};
    // Stays unset for records the chunk does not name; the loop that reads it skips those not
    // marked in seen.
    uint32_t offsets[CONST_FONT_RECORDS][CONST_FONT_FILES];
    for (unsigned r = 0; r < count; ++r) {
        const uint8_t* p = data + HEADER_BYTES + r * RECORD_BYTES;
        const int li = LanguageIndex(p[0]);
        if (li < 0 || p[1] >= CONST_FONT_STEPS || p[2] >= CONST_FONT_SIZES)
            return Damaged("record key");
        const unsigned index = RecordIndex((unsigned)li, p[1], p[2]);
        if (seen[index])
            return Damaged("record repeated");
        seen[index] = true;
        ConstFontRecord& record = table.records[index];
        record.flags = LeGet32(p + 4);
        record.width = LeGet32(p + 8);
        const uint32_t height = LeGet32(p + 12);
        // Language 0's heights are the program's: its rows' heights are not read.
        if (record.width > CONST_FONT_MAX_PIXELS || (li && height > CONST_FONT_MAX_PIXELS))
            return Damaged("cell size");
        if (li)
            record.height = height;
        for (unsigned f = 0; f < CONST_FONT_FILES; ++f) {
            offsets[index][f] = LeGet32(p + 16 + 4 * f);
            if (!NameFits(pool, offsets[index][f]))
                return Damaged("file name");
        }
    }

    // The names must outlive this call, so the pool moves into s_names before any pointer into it
    // is formed. All checks are over by now, and nothing below refuses the chunk.
    s_names.Swap(pool);
    for (unsigned index = 0; index < CONST_FONT_RECORDS; ++index) {
        if (!seen[index])
            continue;
        for (unsigned f = 0; f < CONST_FONT_FILES; ++f) {
            const uint32_t offset = offsets[index][f];
            table.records[index].fileNames[f] = offset == NAME_ABSENT ? NO_NAME : s_names.Ptr() + offset;
        }
    }
    s_table = table;
    s_ready = true;
    return true;
}

void IConstFontReset() {
    // Setting the defaults replaces the record pointers into the cleared pool, so the two steps
    // belong together.
    s_names.Clear();
    SetDefaults(&s_table);
    s_ready = true;
}
