// The small services of the game UI that screens call.
#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "base/services/url.h"
#include "engine/event/event.h"
#include "net/gamelib/gamelib.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/uiint.h"

namespace {

// Answers small requests from screens: a frame rate, a sound, a URL to open, a text id, the
// preferred district, the context. UiSetFrameRateLimit gathers device and settings into a
// UiDisplayPacing, and UiFrameRateFor decides from those values alone. The URL functions and
// UiGetState do not open or know anything themselves; they broadcast a message for the frames to
// answer. s_context is the shared state: UiContextCreate has to run before UiContextGet or
// UiContextSetAccount.
const unsigned RATE_MAX = 400, RATE_MIN = 15, RATE_DEFAULT_REFRESH = 60;
const unsigned FPS_LIMIT_30 = 1, FPS_LIMIT_60 = 2, FPS_LIMIT_REFRESH = 3;
const unsigned SOUND_FLAGS = 0x2042, SOUND_FLAG_EXTRA = 0x20;
const unsigned DISTRICT_LANGUAGES = 11;
const unsigned MISSION_TYPE_INTERNATIONAL = 19;

UiContext* s_context;

// Zero counts as no limit, so it becomes 400 like a rate above the range; 1 to 14 become 15.
unsigned Clamp(unsigned rate) {
    if (!rate || rate > RATE_MAX)
        return RATE_MAX;
    return rate < RATE_MIN ? RATE_MIN : rate;
}

// The validator returns the language to use for the territory, so an unchanged answer means the
// pair fits. The range test comes first because a stored value may be 11 or more.
bool Accepts(int territory, unsigned language) {
    return language < DISTRICT_LANGUAGES && GameTerritoryValidateDistrictLanguage(territory, language) == language;
}

}  // namespace

// The option outranks the stored limit, and 0 is returned when vertical sync does the pacing. With
// a device, rate 0, refresh 144, no option, vertical sync and FPS_LIMIT_60, 400 becomes 60 and
// stays, as 60 is below 144; with FPS_LIMIT_REFRESH it becomes 144 and then 0.
unsigned UiFrameRateFor(unsigned rate, const UiDisplayPacing& pacing) {
    if (!rate)
        rate = RATE_MAX;
    const unsigned refresh = pacing.refresh ? pacing.refresh : RATE_DEFAULT_REFRESH;
    if (pacing.fpsOption) {
        rate = Clamp(rate < pacing.fpsOption ? rate : pacing.fpsOption);
    } else if (pacing.fpsLimit == FPS_LIMIT_30 && rate >= 30) {
        rate = 30;
    } else if (pacing.fpsLimit == FPS_LIMIT_60 && rate >= 60) {
        rate = 60;
    } else if (pacing.fpsLimit == FPS_LIMIT_REFRESH && rate >= refresh) {
        rate = refresh;
    } else {
        rate = Clamp(rate);
    }
    if (pacing.device && rate >= refresh && pacing.verticalSync)
        rate = 0;
    return rate;
}

void UiSetFrameRateLimit(unsigned rate) {
    UiDisplayPacing pacing = {};
    pacing.device = GrDeviceExists();
    if (pacing.device) {
        // The refresh rate of the current mode; the device reports none for
        // a window, which then paces as a 60 Hz display.
        pacing.refresh = (unsigned)GrDeviceGetMetric(nullptr, GR_METRIC_REFRESH_RATE);
        pacing.verticalSync = GrDeviceGetMetric(nullptr, GR_METRIC_VSYNC) != 0;
    }
    pacing.fpsOption = ParamGetValue(PARAM_VALUE_FPS);
    pacing.fpsLimit = (unsigned)PrefGetEnum(PREF_ENUM_FPS_LIMIT);
    EventSetRate(UiFrameRateFor(rate, pacing));
}

HSound UiPlaySound(const wchar_t file[], bool flag) {
    return SndPlay(file, SOUND_FLAGS | (flag ? SOUND_FLAG_EXTRA : 0));
}

unsigned UiGetState() {
    // Stays the answer when no frame handles the query.
    unsigned state = UI_STATE_NONE;
    FrameBroadcast(UI_MSG_STATE_QUERY, &state, 0);
    return state;
}

void UiOpenUrlId(unsigned urlId) {
    ASSERT_TEXT(urlId != URL_ID_NONE, "urlId != URL_ID_NONE");
    ASSERT_TEXT(urlId < URL_IDS, "urlId < URL_IDS");
    char url[URL_OPEN_CHARS];
    UrlBuild(urlId, URL_OPEN_CHARS, url);
    ASSERT_TEXT(url[0], "url[0]");
    FrameBroadcast(UI_MSG_URL_OPEN, url, 0);
}

void UiOpenUrl(const char url[]) {
    ASSERT_TEXT(url, "url");
    ASSERT_TEXT(url[0], "url[0]");
    FrameBroadcast(UI_MSG_URL_OPEN, (void*)url, 0);
}

void UiOpenUrlW(const wchar_t url[]) {
    ASSERT_TEXT(url, "url");
    ASSERT_TEXT(url[0], "url[0]");
    const unsigned bytes = StrUtf8Bytes(url);
    char* utf8 = (char*)__builtin_alloca(bytes);
    StrToUtf8(utf8, url, bytes);
    ASSERT_TEXT(utf8[0], "url[0]");
    FrameBroadcast(UI_MSG_URL_OPEN, utf8, 0);
}

bool UiUrlIsWiki(const char url[]) {
    ASSERT_TEXT(url, "url");
    return strstr(url, "wiki.") != nullptr;
}

// Each value falls back in steps: the territory from the stored one to the current one to the
// account's, the language from the stored one to the mission hook's to whatever the validator
// picks.
void UiGetDistrictPreference(unsigned mission, int* preferredTerritory, int* preferredLanguage) {
    ASSERT_TEXT(mission != UI_MISSIONS, "MISSIONS != mission");
    ASSERT_TEXT(preferredTerritory, "preferredTerritory");
    ASSERT_TEXT(preferredLanguage, "preferredLanguage");
    int territory = (int)PrefGetValue(PREF_VALUE_DISTRICT_LAST_TERRITORY);
    unsigned language = PrefGetValue(PREF_VALUE_DISTRICT_LAST_LANGUAGE);
    if (territory >= UI_TERRITORIES)
        territory = NetCliGetCurrentTerritory();
    if (territory >= UI_TERRITORIES)
        territory = NetCliGetAccountTerritory();
    if (!Accepts(territory, language)) {
        language = UI_HOOK_OR(UI_TERRITORIES + 0u, missionGetDistrictLanguage);
        if (!Accepts(territory, language))
            language = GameTerritoryValidateDistrictLanguage(territory, language);
    }
    // An international mission overrides the choice only for accounts in the international group.
    // The language was checked against the old territory, so it is validated again for the new
    // one.
    if (UI_HOOK_OR(0u, missionGetType, mission) == MISSION_TYPE_INTERNATIONAL &&
        GameTerritoryIsSameGroup(NetCliGetAccountTerritory(), UI_TERRITORY_INTERNATIONAL)) {
        territory = UI_TERRITORY_INTERNATIONAL;
        language = GameTerritoryValidateDistrictLanguage(territory, language);
    }
    *preferredTerritory = territory;
    *preferredLanguage = (int)language;
}

unsigned UiGetTerritoryTextId(int territory) {
    switch (territory) {
    case 0: return 2576;
    case 1: return 2580;
    case 2: return 2578;
    case 3: return 2581;
    case 4: return 2579;
    case 5:
    case 6: return 2577;
    case UI_TERRITORY_INTERNATIONAL: return 2575;
    default: return UI_TEXT_NONE;
    }
}

unsigned UiGetSkillIcon(SkillId skill) {
    const ConstSkill& record = ConstSkillGetData(skill);
    return MissionCliIsAltRegion() && record.altIconFileId ? record.altIconFileId : record.iconFileId;
}

// Each axis picks the parent edge the frame lies nearer to, the low one on a tie, or none when the
// centres are closer still. In a parent 800 wide, a frame 100 wide at 650 is 650 from the left and
// 50 from the right, so it anchors right; at 350 both distances are 350 and the centres meet, so x
// adds no flag unless noCentre is set.
unsigned UiRectGetAnchorEdges(FrameVec2 position, FrameVec2 size, FrameVec2 parentSize, bool noCentre) {
    auto edge = [noCentre](float at, float extent, float parent, unsigned low, unsigned high) {
        const float d0 = std::fabs(at), d1 = std::fabs(at + extent - parent);
        unsigned flag = d0 > d1 ? high : low;
        if (!noCentre && std::fabs(at + extent / 2 - parent / 2) < (d0 < d1 ? d0 : d1))
            flag = 0;
        return flag;
    };
    return edge(position.x, size.x, parentSize.x, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT) |
           edge(position.y, size.y, parentSize.y, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP);
}

void UiGetPrefValueMapping(unsigned pref, const PrefValuePair** table, unsigned* count) {
    // The game view's own tables (the tournament window's, the skill list's)
    // are the catalogue's until the game view is in the tree.
    PrefConstGetValueMapping(pref, table, count);
}

void UiContextCreate() {
    ASSERT_TEXT(!s_context, "!s_context");
    s_context = new UiContext{};
    s_context->playStartMinute = s_context->lastNoticeMinute = TimeGetMinutes();
    DistrictCountsInit();
    UI_HOOK(gameContextCreate);
}

void UiContextDestroy() {
    if (!s_context)
        return;
    // The hook runs while the context still exists, the reverse of the order in UiContextCreate.
    UI_HOOK(gameContextDestroy);
    DistrictCountsDestroy();
    delete s_context;
    s_context = nullptr;
}

UiContext* UiContextGet() {
    ASSERT_TEXT(s_context, "s_context");
    return s_context;
}

void DistrictCountsReset();
void UiContextSetAccount(const uint8_t key[16]) {
    ASSERT_TEXT(s_context, "s_context");
    // The same account again keeps its counts and play time.
    if (!memcmp(s_context->accountKey, key, sizeof(s_context->accountKey)))
        return;
    DistrictCountsReset();
    UI_HOOK(gameContextReset);
    // Copied after the reset, so the hook above still finds the old key in the context.
    memcpy(s_context->accountKey, key, sizeof(s_context->accountKey));
    s_context->playStartMinute = s_context->lastNoticeMinute = TimeGetMinutes();
}
