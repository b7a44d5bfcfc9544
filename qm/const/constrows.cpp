/*
 * Validates a table's chunk and then reads its rows in place: a little-endian row count, then rows
 * of an index and a fixed number of words. Check comes first, since it sets the row pointer, count
 * and width that the accessors compute from. The reader keeps a pointer into the caller's bytes
 * and copies nothing, so the chunk must outlive it. Refusals go through IConstDamaged, which logs
 * the reason and returns false for the caller to pass on.
 */
#include "qm/const/constint.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"

bool IConstDamaged(const char table[], const char what[]) {
    LogPrintf(LOG_ERROR, "Const: The %s table is damaged (%s); keeping its defaults", table, what);
    return false;
}

bool CConstRows::Check(const uint8_t* data, unsigned bytes, unsigned indexLimit, unsigned words, const char table[]) {
    m_rows = nullptr;
    m_count = 0;
    m_words = words;
    if (bytes < 4)
        return IConstDamaged(table, "too short");
    const uint32_t count = LeGet32(data);
    if (count > indexLimit)
        return IConstDamaged(table, "row count");
    // The count is bounded before it is multiplied here. The size must match exactly: two rows of
    // 64 words need 4 + 2 * 4 * 65 = 524 bytes.
    if (bytes != 4 + count * 4 * (1 + words))
        return IConstDamaged(table, "size");
    // Set before the loop below because Index asserts against m_count; a bad row clears both
    // again.
    m_rows = data + 4;
    m_count = count;
    TArray<bool> seen;
    seen.SetCount(indexLimit);
    for (bool& s : seen)
        s = false;
    for (unsigned r = 0; r < count; ++r) {
        const unsigned index = Index(r);
        if (index >= indexLimit || seen[index]) {
            m_rows = nullptr;
            m_count = 0;
            return IConstDamaged(table, index >= indexLimit ? "index" : "index repeated");
        }
        seen[index] = true;
    }
    return true;
}

unsigned CConstRows::Index(unsigned row) const {
    ASSERT(row < m_count);
    return LeGet32(m_rows + row * 4 * (1 + m_words));
}

uint32_t CConstRows::Word(unsigned row, unsigned word) const {
    ASSERT(word < m_words);
    return LeGet32(RowBytes(row) + 4 * word);
}

const uint8_t* CConstRows::RowBytes(unsigned row) const {
    ASSERT(row < m_count);
    return m_rows + row * 4 * (1 + m_words) + 4;
}

void CConstRows::GetWords(unsigned row, uint32_t words[]) const {
    for (unsigned w = 0; w < m_words; ++w)
        words[w] = Word(row, w);
}

bool CConstRows::CheckFileIds(bool noneAllowed, const char table[]) const {
    for (unsigned r = 0; r < m_count; ++r)
        for (unsigned w = 0; w < m_words; ++w) {
            const uint32_t fileId = Word(r, w);
            // Accepts 1 to FILE_PSEUDO_PATH_IDS. Id 0 wraps to the largest value when 1 is taken
            // off, so it is refused unless noneAllowed lets it through.
            if (!(noneAllowed && !fileId) && fileId - 1 >= FILE_PSEUDO_PATH_IDS)
                return IConstDamaged(table, "file id");
        }
    return true;
}
