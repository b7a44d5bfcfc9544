// Inside the constants: each table's loader, fed the chunks of the tables' file.
#pragma once

#include <cstdint>

#include "base/os/win32/core/ederror.h"
#include "qm/const/constmission.h"

// The font table from its chunk and the names chunk; false (logged, the
// defaults kept) when anything in them is out of place.
bool IConstFontLoad(const uint8_t* data, unsigned bytes, const uint8_t* names, unsigned nameBytes);
void IConstFontReset();

// The string files of each language from their chunk; false (logged, the
// defaults kept) when anything in it is out of place.
bool IConstTextFilesLoad(const uint8_t* data, unsigned bytes);
void IConstTextFilesReset();

// The missions' client records from their chunk; false (logged, the defaults
// kept) when anything in it is out of place.
bool IConstMissionsLoad(const uint8_t* data, unsigned bytes);
void IConstMissionsReset();

// The shape most tables' chunks share: a u32 row count, then rows
// {u32 index, n x u32 words}, checked whole before any row is used.
class CConstRows {
public:
    // False (logged with the table's name) when the chunk is cut or padded,
    // or an index is out of range or repeated.
    bool Check(const uint8_t* data, unsigned bytes, unsigned indexLimit, unsigned words, const char table[]);

    unsigned Count() const { return m_count; }
    unsigned Index(unsigned row) const;
    uint32_t Word(unsigned row, unsigned word) const;
    // A row's words as the chunk holds them, after its index.
    const uint8_t* RowBytes(unsigned row) const;
    // Every word of a row.
    void GetWords(unsigned row, uint32_t words[]) const;
    // False (logged) when a word is not a file id a pseudo path can name
    // (0 passes where a row may name no file).
    bool CheckFileIds(bool noneAllowed, const char table[]) const;

private:
    const uint8_t* m_rows = nullptr;
    unsigned m_count = 0;
    unsigned m_words = 0;
};


// Logs a damaged table and answers false.
bool IConstDamaged(const char table[], const char what[]);

// A table of text ids by row, every id "no text" until a chunk names them.
template <unsigned ROWS, unsigned TEXTS>
class TConstTexts {
public:
    TConstTexts() { Reset(); }
    void Reset() {
        for (auto& row : m_ids)
            for (uint32_t& id : row)
                id = CONST_TEXT_NONE;
    }
    bool Load(const uint8_t* data, unsigned bytes, const char table[]) {
        CConstRows rows;
        if (!rows.Check(data, bytes, ROWS, TEXTS, table))
            return false;
        Reset();
        for (unsigned r = 0; r < rows.Count(); ++r)
            rows.GetWords(r, m_ids[rows.Index(r)]);
        return true;
    }
    uint32_t Get(unsigned row, unsigned text) const {
        ASSERT(row < ROWS);
        return m_ids[row][text];
    }

private:
    uint32_t m_ids[ROWS][TEXTS];
};

bool IConstCharLoad(const uint8_t* data, unsigned bytes);
void IConstCharReset();
bool IConstChapterLoad(const uint8_t* data, unsigned bytes);
// The books, their pages and the credits (constbook.cpp).
bool IConstBooksLoad(const uint8_t* data, unsigned bytes);
bool IConstBookPagesLoad(const uint8_t* data, unsigned bytes);
bool IConstCreditsLoad(const uint8_t* data, unsigned bytes);
void IConstBooksReset();
void IConstChapterReset();
bool IConstEulaLoad(const uint8_t* data, unsigned bytes);
void IConstEulaReset();
bool IConstStarterLoad(const uint8_t* data, unsigned bytes);
void IConstStarterReset();
bool IConstAppearanceStylesLoad(const uint8_t* data, unsigned bytes);
bool IConstAppearanceColorsLoad(const uint8_t* data, unsigned bytes);
void IConstAppearanceReset();
bool IConstCountryLoad(const uint8_t* data, unsigned bytes);
void IConstCountryReset();
bool IConstSkillsLoad(const uint8_t* data, unsigned bytes);
void IConstSkillsReset();
bool IConstPvpItemsLoad(const uint8_t* data, unsigned bytes);
bool IConstPvpUnlocksLoad(const uint8_t* data, unsigned bytes);
void IConstPvpReset();
bool IConstGlowLoad(const uint8_t* data, unsigned bytes);
void IConstGlowReset();
bool IConstMusicLoad(const uint8_t* data, unsigned bytes);
void IConstMusicReset();
bool IConstEffectsLoad(const uint8_t* data, unsigned bytes);
bool IConstAurasLoad(const uint8_t* data, unsigned bytes);
bool IConstNpcMarkersLoad(const uint8_t* data, unsigned bytes);
void IConstEffectsReset();  // the markers' and the auras' too
bool IConstItemColorsLoad(const uint8_t* data, unsigned bytes);
void IConstItemColorsReset();
bool IConstTeamColorsLoad(const uint8_t* data, unsigned bytes);
void IConstTeamColorsReset();
bool IConstGuildEmblemsLoad(const uint8_t* data, unsigned bytes);
void IConstGuildEmblemsReset();
bool IConstWorldMapLoad(const uint8_t* data, unsigned bytes);
void IConstWorldMapReset();
