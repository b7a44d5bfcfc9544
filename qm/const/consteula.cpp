// The agreements' files from their chunk, rows {u32 territory, 11 x u32 file id}.
#include "qm/const/consteula.h"

#include "base/rtl/exe/file.h"
#include "qm/const/constint.h"

namespace {

// Builds one row per territory out of a fixed version number and eleven file ids, turning each
// nonzero id into a pseudo path as well. The defaults and a loaded chunk both pass through SetRow.
// A load resets every row first, so a territory the chunk omits keeps its version but names no
// files.
const unsigned s_versions[CONST_EULA_TERRITORIES] = {17, 1, 23, 10, 0, 0, 0};

ConstEula s_eula[CONST_EULA_TERRITORIES];

void SetRow(unsigned territory, const unsigned fileIds[]) {
    ConstEula& row = s_eula[territory];
    row.territory = territory;
    row.version = s_versions[territory];
    for (unsigned language = 0; language < CONST_EULA_LANGUAGES; ++language) {
        row.fileIds[language] = fileIds ? fileIds[language] : 0;
        row.fileChars[language][0] = 0;
        if (row.fileIds[language])
            ArchiveFileIdToPath(row.fileIds[language], row.fileChars[language], CONST_EULA_PATH_CHARS);
        // Points into the same row, so a copied ConstEula would still refer to the characters in
        // s_eula.
        row.files[language] = row.fileChars[language];
    }
}

// Fills the rows during static initialization; until then rows 1 to 6 hold territory 0 and would
// fail the second assert in ConstEulaGet.
[[maybe_unused]] const bool s_eulaDefaults = (IConstEulaReset(), true);

}  // namespace

const ConstEula& ConstEulaGet(unsigned index) {
    ASSERT_TEXT(index < CONST_EULA_TERRITORIES, "index < arrsize(s_eula)");
    ASSERT_TEXT(s_eula[index].territory == index, "s_eula[index].territory == index");
    return s_eula[index];
}

bool IConstEulaLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_EULA_TERRITORIES, CONST_EULA_LANGUAGES, "agreement") ||
        !rows.CheckFileIds(true, "agreement"))
        return false;
    IConstEulaReset();
    for (unsigned r = 0; r < rows.Count(); ++r) {
        uint32_t fileIds[CONST_EULA_LANGUAGES];
        rows.GetWords(r, fileIds);
        SetRow(rows.Index(r), fileIds);
    }
    return true;
}

void IConstEulaReset() {
    for (unsigned territory = 0; territory < CONST_EULA_TERRITORIES; ++territory)
        SetRow(territory, nullptr);
}
