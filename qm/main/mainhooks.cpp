// The frame system's headers first: a frame type and a Windows function
// share a name, and the frame headers must see their type first.
#include "qm/main/mainhooks.h"
#include "qm/ui/controls/uictlnetstatus.h"
#include "qm/ui/dialog/dlgopt.h"
#include "qm/ui/loading/uiloading.h"
#include "qm/ui/uitabard.h"

#include <cstring>

#include "engine/controls/ctlmodel.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "qm/agentview/agentview.h"
#include "qm/composite/composite.h"
#include "qm/const/constmission.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/net/cli/netcliapi.h"

namespace {

unsigned MissionRegion(unsigned mission) {
    return mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_LOADING_REGION] : 0;
}

// 0 draws no name line: a mission the tables do not name has none.
unsigned MissionNameTextId(unsigned mission) {
    const unsigned id = mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_NAME] : 0;
    return id == CONST_TEXT_NONE ? 0 : id;
}

const uint8_t* OwnGuildCape() {
    const GuildCliCape* cape = GuildCliGetCape(0);
    return cape ? (const uint8_t*)cape->words : nullptr;
}

// The key's cape bytes are the guild client's record, word by word.
HGrTexture TabardTexture(const UiTabardKey& key) {
    GuildCliCape cape;
    static_assert(sizeof(cape.words) == UI_TABARD_CAPE_BYTES);
    memcpy(cape.words, key.cape, sizeof(cape.words));
    return CompositeCreateTabardTexture(!(key.flags & UI_TABARD_SMALL),
                                        key.flags & UI_TABARD_NO_CAPE ? nullptr : &cape, key.value);
}

HModel CreateModel(const wchar_t fileName[], const float position[3], unsigned value, unsigned) {
    return ModelCreate(fileName, {position[0], position[1], position[2]}, value, nullptr);
}

// The model system appends its own references; the views close theirs.
void AnimateModel(HModel model, float seconds, TArray<HGrModel>* parts, unsigned flags) {
    TArray<HGrModel> own;
    ModelAnimate(model, seconds, &own, flags);
    for (HGrModel part : own)
        parts->Add(HandleFromRec<HGrModel>(HandleDuplicate(HandleToRec(part))));
}

}  // namespace

void MainHooksInstall() {
    DlgOptHooks options = {};
    options.mapPrefGet = MapPrefGet;
    options.mapPrefSet = MapPrefSet;
    options.mapApplyTerrainPrefs = MapApplyTerrainPrefs;
    options.avPrefGet = AvPrefGet;
    options.avPrefSet = AvPrefSet;
    DlgOptSetHooks(&options);

    UiNetStatusHooks status = {};
    status.getLatency = NetCliGetPing;
    UiNetStatusSetHooks(&status);

    UiLoadingHooks loading = {};
    loading.missionGetRegion = MissionRegion;
    loading.missionGetNameTextId = MissionNameTextId;
    UiLoadingSetHooks(&loading);

    const UiTabardHooks tabard = {OwnGuildCape, TabardTexture};
    UiTabardSetHooks(&tabard);

    static const CtlModelSystem s_models = {CreateModel, AnimateModel, ModelSeqPlayDefault};
    CtlModelSetSystem(&s_models);
}

void MainHooksRemove() {
    CtlModelSetSystem(nullptr);
    UiTabardSetHooks(nullptr);
    UiLoadingSetHooks(nullptr);
    UiNetStatusSetHooks(nullptr);
    DlgOptSetHooks(nullptr);
}
