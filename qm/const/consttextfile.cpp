// The string files of each language: none until the constant tables' file
// names them; and the secure strings' bits.
#include "qm/const/consttextfile.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "qm/const/constint.h"

namespace {

// The chunk's rows: {u32 language, 99 x u32 file id}.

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

}  // namespace

const ConstTextFileInfo& ConstTextGetFileInfo(unsigned language) {
    ASSERT(language < CONST_TEXT_LANGUAGES);
    return s_files[language];
}

const uint32_t* ConstTextGetSecureBits() {
    return s_secureBits;
}

bool IConstTextFilesLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_TEXT_LANGUAGES, CONST_TEXT_FILES, "string file") ||
        !rows.CheckFileIds(false, "string file"))
        return false;
    IConstTextFilesReset();
    for (unsigned r = 0; r < rows.Count(); ++r) {
        uint32_t fileIds[CONST_TEXT_FILES];
        rows.GetWords(r, fileIds);
        SetInfo(&s_files[rows.Index(r)], fileIds);
    }
    return true;
}

void IConstTextFilesReset() {
    for (ConstTextFileInfo& info : s_files)
        SetInfo(&info, nullptr);
}
