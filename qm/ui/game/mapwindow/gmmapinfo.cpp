// The map info window beside a location on the world view: the location's
// name and description, the district to travel to, Cancel and Travel. Its
// destination is fixed at creation and changed only by the district
// selector; Travel is raised to the world view, which travels.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/mapwindow/gmmaplocation.h"
#include "qm/ui/game/mapwindow/gmmapworld.h"
#include "qm/ui/ui.h"
#include "qm/ui/uictldistrict.h"

namespace {

// Runs a dialog whose state is one heap object, kept in the frame's user data from creation to
// destruction. GmMapInfoProc routes the messages: Create builds the child controls and fills the
// destination from the preferred district, Layout places them, and OnChild reacts to them. Refresh
// copies the destination into the controls after it changes. Travel only raises a notification;
// its receiver can ask for the destination with GM_MAP_INFO_MSG_DESTINATION while the window
// exists.
const unsigned TEXT_CANCEL = 24, TEXT_TRAVEL = 687;
const unsigned BUTTON_STYLES = UI_BTN_STYLE_ART;
const FrameVec2 SIZE = {300, 190};
const float LINE = 24, BUTTON_WIDTH = 100, GAP = 6;

struct CMapInfo {
    // MISSIONS is one past the last valid id, so a destination not yet filled cannot pass for a
    // real mission. Create overwrites all four values.
    GmMapTravel destination = {MISSIONS, 7, UI_DISTRICT_LANGUAGES, 0};
    float anchor[2] = {};
};

// Null once destruction has zeroed the word. Refresh and OnChild use the result unchecked, so
// GmMapInfoProc tests it before handing on a notification.
CMapInfo* Obj(FrameId info) {
    return (CMapInfo*)FrameGetUserData(info);
}

FrameId Button(FrameId info, unsigned code, unsigned text) {
    // The code serves as the child id, which OnChild gets back as childId when the button is
    // clicked.
    const FrameId button = FrameCreate(info, BUTTON_STYLES, code, UiCtlBtnProc, 0);
    CtlBtnSetCodedText(button, TextEncodeId(text));
    return button;
}

void Refresh(FrameId info) {
    const GmMapTravel& d = Obj(info)->destination;
    const uint32_t* w = ConstMissionGetClientData(d.mission).words;
    // A guild hall has no selector, so this step is skipped there while the title and description
    // are still set.
    if (const FrameId district = FrameGetChild(info, GM_MAP_INFO_CHILD_DISTRICT)) {
        const UiDistrict current = {d.mission, d.territory, d.language, d.district};
        FrameSendMsg(district, UI_DISTRICT_MSG_SET, (void*)&current, nullptr);
    }
    CtlTextSetCodedText(FrameGetChild(info, GM_MAP_INFO_CHILD_TITLE), TextEncodeId(w[CONST_MISSION_WORD_NAME]));
    // No alliance holds locations here: the description alone.
    CtlTextSetCodedText(FrameGetChild(info, GM_MAP_INFO_CHILD_DESCRIPTION),
                        TextEncodeId(w[CONST_MISSION_WORD_DESCRIPTION]));
}

void Create(FrameId info, const GmMapInfoCreate* create) {
    ASSERT_TEXT(create, "msg.createParam");
    ASSERT_TEXT(create->mission < MISSIONS, "create->mission < MISSIONS");
    CMapInfo* obj = new CMapInfo;
    // The object is stored before any child exists, because Refresh reaches it through the user
    // data and a notification is dropped while there is none.
    FrameSetUserData(info, (uintptr_t)obj);
    const uint32_t* w = ConstMissionGetClientData(create->mission).words;
    Button(info, GM_MAP_INFO_CHILD_CANCEL, TEXT_CANCEL);
    Button(info, GM_MAP_INFO_CHILD_TRAVEL, TEXT_TRAVEL);
    // Without a selector nothing changes the destination later: a guild hall keeps the preferred
    // territory and language, and district 0.
    if (w[CONST_MISSION_WORD_TYPE] != GM_MAP_LOCATION_GUILD_HALL)
        FrameCreate(info, UI_DISTRICT_STYLE_FULL_WIDTH, GM_MAP_INFO_CHILD_DISTRICT, UiCtlDistrictProc, 0);
    FrameCreate(info, CTLTEXT_STYLE_ONE_LINE | CTLTEXT_STYLE_CENTRE, GM_MAP_INFO_CHILD_TITLE, CtlTextProc, 0);
    FrameCreate(info, 0, GM_MAP_INFO_CHILD_DESCRIPTION, CtlTextProc, 0);
    obj->anchor[0] = create->anchor[0], obj->anchor[1] = create->anchor[1];
    obj->destination.mission = create->mission;
    int territory = 0, language = 0;
    UiGetDistrictPreference(create->mission, &territory, &language);
    obj->destination.territory = territory;
    obj->destination.language = (uint32_t)language;
    obj->destination.district = 0;
    Refresh(info);
    LogPrintf(LOG_INFO, "MapInfo: mission %u, territory %d, language %d", create->mission, territory, language);
}

// client: the client rectangle within the frame; the children lie in the client's own units.
void Layout(FrameId info, FrameRect client) {
    const float width = client.x1 - client.x0, height = client.y1 - client.y0;
    // An empty client leaves the children's rectangles as they were.
    if (width <= 0 || height <= 0)
        return;
    // y grows upwards, so the buttons at y 0 form the bottom row. In a client 300 wide Travel
    // spans 200 to 300 and Cancel 94 to 194.
    FrameSetRect(FrameGetChild(info, GM_MAP_INFO_CHILD_TRAVEL), {width - BUTTON_WIDTH, 0}, {BUTTON_WIDTH, LINE});
    FrameSetRect(FrameGetChild(info, GM_MAP_INFO_CHILD_CANCEL), {width - 2 * BUTTON_WIDTH - GAP, 0},
                 {BUTTON_WIDTH, LINE});
    float y = LINE + GAP, districtMid = y;
    if (const FrameId district = FrameGetChild(info, GM_MAP_INFO_CHILD_DISTRICT)) {
        // The selector as high as its list measures, which it lays out at its top.
        const float h = std::min(LINE, std::max(1.0f, FrameMeasure(district, {width, 0}).y));
        FrameSetRect(district, {0, y + LINE - h}, {width, h});
        districtMid = y + LINE - h / 2;
        y += LINE + GAP;
    }
    FrameSetRect(FrameGetChild(info, GM_MAP_INFO_CHILD_TITLE), {0, height - LINE}, {width, LINE});
    // The description takes what is left between the rows. In a client 190 high it gets 100 units
    // with a selector and 130 without; the clamp keeps a low client from giving a negative height.
    FrameSetRect(FrameGetChild(info, GM_MAP_INFO_CHILD_DESCRIPTION), {0, y},
                 {width, std::max(0.0f, height - LINE - GAP - y)});
    // The children's places are relative to the client, so its origin is added to log the centres
    // in the frame's coordinates.
    LogPrintf(LOG_INFO, "MapInfo: travel button at (%.0f, %.0f), district at (%.0f, %.0f)",
              client.x0 + width - BUTTON_WIDTH / 2, client.y0 + LINE / 2, client.x0 + width / 2,
              client.y0 + districtMid);
}

void OnChild(FrameId info, const FrameMsgNotify& n) {
    CMapInfo* obj = Obj(info);
    switch (n.childId) {
    case GM_MAP_INFO_CHILD_CANCEL:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameDestroy(info);
        break;
    case GM_MAP_INFO_CHILD_TRAVEL:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(info, GM_MAP_INFO_NOTIFY_TRAVEL, 0, nullptr);
        break;
    case GM_MAP_INFO_CHILD_DISTRICT:
        // The selector's choice changes the district, never the mission.
        if (n.notifyId == UI_DISTRICT_NOTIFY_CHOSEN && n.notifyData) {
            const UiDistrict* d = (const UiDistrict*)n.notifyData;
            obj->destination.territory = d->territory;
            obj->destination.language = d->language;
            obj->destination.district = d->instance;
            LogPrintf(LOG_INFO, "MapInfo: district %u, territory %d, language %u", d->instance, d->territory,
                      d->language);
            // This sends the choice back to the selector as well, so UI_DISTRICT_MSG_SET must not
            // itself raise UI_DISTRICT_NOTIFY_CHOSEN, or the two would recurse.
            Refresh(info);
        }
        break;
    default: break;
    }
}

}  // namespace

int GmMapInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId info = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlDlgProc; return 0;
    case FRAME_MSG_CREATE:
        FrameCallBaseProc(hdr, p1, p2);
        // p1 points to a word that holds the address of the create parameters, hence the two
        // dereferences.
        Create(info, (const GmMapInfoCreate*)*(const uintptr_t*)p1);
        return 0;
    case FRAME_MSG_DESTROY:
        delete Obj(info);
        // Zeroing the word makes later notifications and destination queries find no object; the
        // base procedure then handles the message too.
        FrameSetUserData(info, 0);
        break;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = SIZE; return 0;
    case FRAME_MSG_LAYOUT: Layout(info, ((const FrameMsgLayout*)p1)->client); break;
    case FRAME_MSG_CHILD_NOTIFY:
        if (Obj(info))
            OnChild(info, *(const FrameMsgNotify*)p1);
        return 0;
    case GM_MAP_INFO_MSG_DESTINATION:
        ASSERT_TEXT(p2, "travelDestination");
        // Without an object the caller's structure is left untouched, though the message still
        // returns 0.
        if (Obj(info))
            *(GmMapTravel*)p2 = Obj(info)->destination;
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
