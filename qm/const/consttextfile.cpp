// The string files of each language: none until the constant tables' file
// names them; and the secure strings' bits.
#include "qm/const/consttextfile.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "qm/const/constint.h"

namespace {

// The chunk: a u32 record count, then records {u32 language, 99 x u32 file id}.
const unsigned RECORD_BYTES = 4 + 4 * CONST_TEXT_FILES;
const unsigned PSEUDO_PATH_IDS = 65280u * 65280u;  // file ids a pseudo path can name

ConstTextFileInfo s_files[CONST_TEXT_LANGUAGES];
const uint32_t s_secureBits[(CONST_TEXT_STRINGS + 31) / 32] = {};

void SetInfo(ConstTextFileInfo* info, const unsigned fileIds[]) {
    *info = {};
    if (!fileIds)
        return;
    info->count = CONST_TEXT_FILES;
    for (unsigned i = 0; i < CONST_TEXT_FILES; ++i) {
        info->fileIds[i] = fileIds[i];
        ArchiveFileIdToPath(fileIds[i], info->pathChars[i], CONST_TEXT_PATH_CHARS);
        info->paths[i] = info->pathChars[i];
    }
}

bool Damaged(const char what[]) {
    LogPrintf(LOG_ERROR, "Const: The string file table is damaged (%s); keeping its defaults", what);
    return false;
}

}  // namespace

const ConstTextFileInfo& ConstTextGetFileInfo(unsigned language) {
    ASSERT(language < CONST_TEXT_LANGUAGES);
    return s_files[language];
}

const uint32_t* ConstTextGetSecureBits() {
    return s_secureBits;
}

bool IConstTextFilesLoad(const uint8_t* data, unsigned bytes) {
    if (bytes < 4)
        return Damaged("too short");
    const uint32_t count = LeGet32(data);
    if (count > CONST_TEXT_LANGUAGES)
        return Damaged("record count");
    if (bytes != 4 + count * RECORD_BYTES)
        return Damaged("size");
    bool seen[CONST_TEXT_LANGUAGES] = {};
    unsigned fileIds[CONST_TEXT_LANGUAGES][CONST_TEXT_FILES];
    for (unsigned r = 0; r < count; ++r) {
        const uint8_t* p = data + 4 + r * RECORD_BYTES;
        const uint32_t language = LeGet32(p);
        if (language >= CONST_TEXT_LANGUAGES)
            return Damaged("language");
        if (seen[language])
            return Damaged("language repeated");
        seen[language] = true;
        for (unsigned i = 0; i < CONST_TEXT_FILES; ++i) {
            fileIds[language][i] = LeGet32(p + 4 + 4 * i);
            if (fileIds[language][i] - 1 >= PSEUDO_PATH_IDS)
                return Damaged("file id");
        }
    }
    for (unsigned language = 0; language < CONST_TEXT_LANGUAGES; ++language)
        SetInfo(&s_files[language], seen[language] ? fileIds[language] : nullptr);
    return true;
}

void IConstTextFilesReset() {
    for (ConstTextFileInfo& info : s_files)
        SetInfo(&info, nullptr);
}
