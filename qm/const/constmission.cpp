// The missions' client records from their chunk of the constant tables' file.
#include "qm/const/constmission.h"

#include "base/os/win32/core/ederror.h"
#include "qm/const/constint.h"

namespace {

// The chunk's rows: {u32 mission, 64 x u32 words}.
ConstMissionClientData s_missions[MISSIONS];

void SetDefault(ConstMissionClientData* record) {
    *record = {};
    record->words[CONST_MISSION_WORD_NAME] = CONST_TEXT_NONE;
    record->words[CONST_MISSION_WORD_DESCRIPTION] = CONST_TEXT_NONE;
}

// Filled before the first lookup whether or not a file is ever loaded.
[[maybe_unused]] const bool s_missionDefaults = (IConstMissionsReset(), true);

}  // namespace

const ConstMissionClientData& ConstMissionGetClientData(unsigned mission) {
    ASSERT(mission < MISSIONS);
    return s_missions[mission];
}

bool IConstMissionsLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, MISSIONS, CONST_MISSION_WORDS, "mission"))
        return false;
    IConstMissionsReset();
    for (unsigned r = 0; r < rows.Count(); ++r)
        rows.GetWords(r, s_missions[rows.Index(r)].words);
    return true;
}

void IConstMissionsReset() {
    for (ConstMissionClientData& record : s_missions)
        SetDefault(&record);
}
