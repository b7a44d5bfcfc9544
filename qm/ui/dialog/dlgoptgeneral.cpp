// The General page: languages, chat filter, clock, mouse and targeting
// boxes, floater scale and camera sliders. Each control writes its
// preference as soon as the player changes it.
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/lang/lang.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/pref/pref.h"
#include "qm/ui/dialog/dlgoptint.h"
#include "qm/ui/uihooks.h"
#include "qm/ui/uilang.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Codes 5 to 25 belong to the check boxes and appear as plain numbers in BOXES; only 9 also has a
// name, because OnCreate tests for it. The codes split at CHILD_HEADER, the value RelayoutLimit()
// returns: labels, check boxes and the clock list lie below it, the other lists and the sliders
// above. A new child's code therefore decides which side it falls on.
enum : unsigned {
    CHILD_LANGUAGES_TEXT = 0,
    CHILD_AUDIO_TEXT = 1,
    CHILD_FILTER_TEXT = 2,
    CHILD_CLOCK_TEXT = 3,
    CHILD_CLOCK_LIST = 4,
    CHILD_KOREAN_RATINGS = 9,
    CHILD_FLOATER_LABEL = 26,
    CHILD_FOV_LABEL = 27,
    CHILD_ROTATE_LABEL = 28,
    CHILD_HEADER = 29,
    CHILD_LANGUAGES_LIST = 30,
    CHILD_AUDIO_LIST = 31,
    CHILD_FILTER_LIST = 32,
    CHILD_FLOATER_SLIDER = 33,
    CHILD_FOV_SLIDER = 34,
    CHILD_ROTATE_SLIDER = 35,
};

// Size of m_nativeNames, and the number of names that must arrive before the language lists are
// enabled. Language 17 lies outside this range and is listed without a native name.
const unsigned NATIVE_NAMES = 11;  // languages 0-10
const unsigned LANGUAGE_SIMPLIFIED_CHINESE = 7;
const unsigned LANGUAGE_EXTRA = 17;
// Item data of the audio list's first entry. It shares that field with language numbers, so it
// must stay distinct from all of them.
const uint32_t AUDIO_MATCHES_TEXT = 0xffff;
const unsigned FLAG_AUDIO_MATCH = PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT;
const int TERRITORY_KOREA = 1;

// Binds one check box to one preference flag. With inverted set, the box shows the opposite of the
// flag: child 7 is checked while flag 23 is 0, and checking it writes 0. OnCreate and
// OnChildNotify each apply the inversion, so the two must agree.
struct Box {
    unsigned child;
    const wchar_t* name;
    unsigned textId;
    unsigned flag;
    bool inverted;
};
const Box BOXES[] = {
    {9, L"CheckShowKoreanRatings", 73953, 18, false},
    {7, L"CheckMouseDisableWalk", 1393, 23, true},
    {8, L"CheckMouseInvertVertical", 1394, 22, false},
    {23, L"CheckWalkDoubleTap", 1415, 66, false},
    {5, L"CheckCompassLock", 78871, 92, false},
    {6, L"CheckMouseDisableAction", 1392, 21, true},
    {19, L"CheckTargetEnableAutoForCombat", 73529, 57, false},
    {20, L"CheckTargetEnableAutoForNonCombat", 73530, 58, false},
    {21, L"CheckTargetHighlight", 1405, 59, false},
    {24, L"CheckWindowDisableClose", 55111, 69, false},
    {14, L"CheckSkillHotkeyDisableTip", 55110, 52, false},
    {10, L"CheckSkillDescriptionUseConciseText", 76863, 50, false},
    {11, L"CheckIgnoreNonFriendWhispers", 100269, 85, false},
    {12, L"CheckChatTimestamps", 100271, 86, false},
    {15, L"CheckInventoryCollapseBags", 100286, 87, false},
    {16, L"CheckInventoryShowRarity", 100287, 88, false},
    {17, L"CheckNameplatesShowOther", 1476, 89, false},
    {18, L"CheckNameplatesShowTargets", 1478, 90, false},
    {22, L"CheckTargetTagDistanceFadeEnable", 78225, 60, true},
    {13, L"CheckSkillEffectDisableTip", 55297, 51, false},
    {25, L"CheckFloaterSkillShowText", 56289, 17, false},
};
// Top-to-bottom order in the layout; BOXES gives only the order of creation. A box added to BOXES
// but not here would be created without getting a place in the layout.
const unsigned BOX_ORDER[] = {5, 7, 8, 23, 6, 21, 24, 14, 13, 25, 19, 20, 22, 10, 11, 12, 15, 16, 17, 18, 9};

// The range is in the preference's own unit, so a slider's value is stored unconverted. The field
// of view (50 to 100) is passed on as degrees, while the rotation speed (25 to 175) is in
// hundredths: 175 reaches the camera as 1.75.
struct Slider {
    unsigned label, child;
    const wchar_t *labelName, *name;
    unsigned textId;
    int min, max;
    unsigned value;
};
const Slider SLIDERS[] = {
    {CHILD_FLOATER_LABEL, CHILD_FLOATER_SLIDER, L"FloaterScaleLabel", L"FloaterScaleSlider", 31686, 0, 100,
     PREF_VALUE_FLOATER_SCALE},
    {CHILD_FOV_LABEL, CHILD_FOV_SLIDER, L"CameraFovLabel", L"CameraFovSlider", 100272, 50, 100,
     PREF_VALUE_CAMERA_FOV},
    {CHILD_ROTATE_LABEL, CHILD_ROTATE_SLIDER, L"CameraRotateLabel", L"CameraRotateSlider", 100273, 25, 175,
     PREF_VALUE_CAMERA_ROTATION_SPEED},
};
// Label and control of each row, top to bottom. BuildLayout walks the table twice, first to
// measure the labels and then to place the pairs.
const unsigned ROWS[][2] = {{CHILD_LANGUAGES_TEXT, CHILD_LANGUAGES_LIST}, {CHILD_AUDIO_TEXT, CHILD_AUDIO_LIST},
                            {CHILD_FILTER_TEXT, CHILD_FILTER_LIST},       {CHILD_CLOCK_TEXT, CHILD_CLOCK_LIST},
                            {CHILD_FLOATER_LABEL, CHILD_FLOATER_SLIDER},  {CHILD_FOV_LABEL, CHILD_FOV_SLIDER},
                            {CHILD_ROTATE_LABEL, CHILD_ROTATE_SLIDER}};
// The languages the text system has: 0-10 and 17.
const unsigned LANGUAGE_ENUM[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, LANGUAGE_EXTRA};

// Null means that the child is not a check box; OnChildNotify then goes on to its switch.
const Box* FindBox(unsigned child) {
    for (const Box& box : BOXES)
        if (box.child == child)
            return &box;
    return nullptr;
}

// Without the hook every language gets the same UI_TEXT_NONE. The list entries still carry the
// language number as item data, so finding and choosing them does not depend on the name.
unsigned NameTextId(unsigned language) {
    const UiHooks& hooks = UiGetHooks();
    return hooks.languageNameTextId ? hooks.languageNameTextId(language) : UI_TEXT_NONE;
}

// Gives the first entry holding the data, or CTL_DROPLIST_INDEX_NULL when the list is empty or
// nothing matches. Callers test for that before selecting, because the language in use may have
// been left out of the list.
unsigned FindEntry(FrameId list, uint32_t data) {
    const unsigned count = CtlDropListGetCount(list);
    for (unsigned i = 0; i < count; ++i)
        if (CtlDropListGetItemData(list, i) == data)
            return i;
    return CTL_DROPLIST_INDEX_NULL;
}

// Two reasons have a text, into which the language's name is inserted. Any other reason shows no
// box at all.
void ShowLanguageRefusal(unsigned reason, unsigned language) {
    unsigned textId;
    if (reason == UI_LANGUAGE_REFUSED_SIMPLIFIED_CHINESE)
        textId = 1382;
    else if (reason == UI_LANGUAGE_REFUSED_STORE)
        textId = 40930;
    else
        return;
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(NameTextId(language))}, {}};
    UiMsgBoxCreate(0, 0, TextEncodeParams(textId, params), false, false);
}

// The language lists are filled twice: with plain names in OnCreate, and again with native names
// once OnTextReady has received the last one. Between the two they are disabled. The native names
// are the only state kept here; everything else is read back from the preferences, the language
// functions or the controls.
class CDlgOptGeneral : public CDlgOptPage {
public:
    explicit CDlgOptGeneral(FrameId frameId) : CDlgOptPage(frameId) {}

    void OnCreate(uintptr_t createParam) override;
    void BuildLayout() override;
    void OnChildNotify(const FrameMsgNotify& notify) override;
    bool OnMessage(const FrameMsgHdr& hdr, void* p1, void* p2) override;
    unsigned RelayoutLimit() const override { return CHILD_HEADER; }

private:
    void FillLanguageLists();
    const wchar_t* LanguageItemText(unsigned language) const;
    void OnTextReady(unsigned language, const wchar_t text[]);
    void OnTextLanguage(unsigned entry);
    void OnAudioLanguage(unsigned entry);

    // Indexed by language. Count() includes the terminator: 0 means the name has not arrived, 1
    // that it arrived empty, and 2 or more that it can be shown.
    TArray<wchar_t> m_nativeNames[NATIVE_NAMES];
};

void CDlgOptGeneral::OnCreate(uintptr_t createParam) {
    const FrameId page = m_frameId;
    const FrameId header = DlgCreateText(page, CHILD_HEADER, 0, 38702, L"HeaderText");
    FrameSetTextStyle(header, 8);
    const bool korea = NetCliGetAccountTerritory() == TERRITORY_KOREA;
    for (const Box& box : BOXES) {
        // This box exists only for one account territory, so code that visits the boxes must allow
        // for its absence, as BuildLayout does.
        if (box.child == CHILD_KOREAN_RATINGS && !korea)
            continue;
        const FrameId id = DlgCreateBox(page, box.child, 0, box.textId, box.name);
        const bool set = PrefGetFlag(box.flag) != 0;
        DlgSetChecked(id, box.inverted ? !set : set);
    }
    DlgCreateText(page, CHILD_LANGUAGES_TEXT, CTLTEXT_STYLE_VCENTRE, 1377, L"LanguagesText");
    DlgCreateText(page, CHILD_AUDIO_TEXT, CTLTEXT_STYLE_VCENTRE, 56290, L"LanguagesAudioText");
    DlgCreateText(page, CHILD_FILTER_TEXT, CTLTEXT_STYLE_VCENTRE, 1378, L"FilterText");
    DlgCreateText(page, CHILD_CLOCK_TEXT, CTLTEXT_STYLE_VCENTRE, 78873, L"ClockText");
    const FrameId languages = DlgCreateList(page, CHILD_LANGUAGES_LIST, L"LanguagesDropList");
    const FrameId audio = DlgCreateList(page, CHILD_AUDIO_LIST, L"LanguagesAudioDropList");
    const FrameId filter = DlgCreateList(page, CHILD_FILTER_LIST, L"FilterDropList");
    const FrameId clock = DlgCreateList(page, CHILD_CLOCK_LIST, L"ClockDropList");
    for (const Slider& s : SLIDERS) {
        DlgCreateText(page, s.label, 0, s.textId, s.labelName);
        const FrameId slider = DlgCreateSlider(page, s.child, 0, s.min, s.max, s.name);
        CtlSliderSetValue(slider, (int)PrefGetValue(s.value));
    }
    // Disabled before the name requests below go out, because the answer that completes the set
    // enables both lists. Disabling them later could undo that if the answers came at once.
    FrameEnable(languages, false);
    FrameEnable(audio, false);
    const int territory = NetCliGetAccountTerritory();
    if (createParam || territory == 5 || territory == 6)
        FrameEnable(filter, false);

    // Each language's own name, decoded in that language.
    const unsigned previous = TextGetLanguage();
    // Counts from 10 down to 0; the decrement inside the test keeps the unsigned counter from
    // wrapping within the body. The language passed as the last argument comes back as the
    // message's param and tells OnTextReady which name it holds.
    for (unsigned language = NATIVE_NAMES; language-- > 0;) {
        TextSetLanguage(language);
        FrameRequestText(page, TextEncodeId(NameTextId(language)), language);
    }
    // The text language is not tied to this page, so it has to be put back; otherwise it would
    // stay at 0, the last language of the loop.
    TextSetLanguage(previous);

    for (unsigned textId : {78874u, 78875u, 78876u})
        CtlDropListAddItem(clock, TextEncodeId(textId), 0);
    // The stored value is the entry's index, which is why the entries need no item data. Values of
    // 2 and above select the third entry, so an out-of-range preference still shows a choice.
    const unsigned clockMode = PrefGetValue(PREF_VALUE_CLOCK_MODE);
    CtlDropListSetSelection(clock, clockMode < 2 ? clockMode : 2);
    for (unsigned textId : {1379u, 1380u, 1381u})
        CtlDropListAddItem(filter, TextEncodeId(textId), 0);
    const unsigned level = PrefGetFilterLevel();
    CtlDropListSetSelection(filter, level < 2 ? level : 2);
    FillLanguageLists();
}

// Combines the translated name with the native one. The current text language gets the plain name,
// since both would read the same. The range test must come before the array access: language 17
// would index past the 11 names.
const wchar_t* CDlgOptGeneral::LanguageItemText(unsigned language) const {
    const wchar_t* name = TextEncodeId(NameTextId(language));
    if (language == (unsigned)UiLanguageGet(UI_LANGUAGE_TEXT) || language >= NATIVE_NAMES ||
        m_nativeNames[language].Count() < 2)
        return name;
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {TEXT_PARAM_STR1, 0, m_nativeNames[language].Ptr()}, {}};
    return TextEncodeParams(71289, params);
}

// Rebuilds both lists from nothing, so it can run again when the native names are in. A language
// appears only if UiLanguageCheck accepts it for that use, and Simplified Chinese is left out
// regardless. When the current language is not listed, no entry is selected here.
void CDlgOptGeneral::FillLanguageLists() {
    const FrameId languages = Child(CHILD_LANGUAGES_LIST), audio = Child(CHILD_AUDIO_LIST);
    unsigned reason = 0;
    FrameSendMsg(languages, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
    for (unsigned language : LANGUAGE_ENUM)
        if (language != LANGUAGE_SIMPLIFIED_CHINESE && UiLanguageCheck(language, UI_LANGUAGE_TEXT, &reason))
            CtlDropListAddItem(languages, LanguageItemText(language), language);
    const unsigned textEntry = FindEntry(languages, (uint32_t)UiLanguageGet(UI_LANGUAGE_TEXT));
    if (textEntry != CTL_DROPLIST_INDEX_NULL)
        CtlDropListSetSelection(languages, textEntry);

    FrameSendMsg(audio, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
    // Must be added first: the code that shows "audio matches text" selects entry 0 without
    // searching for it.
    CtlDropListAddItem(audio, TextEncodeId(56291), AUDIO_MATCHES_TEXT);
    for (unsigned language : LANGUAGE_ENUM)
        if (language != LANGUAGE_SIMPLIFIED_CHINESE && LangIsAudioLanguage(language) &&
            UiLanguageCheck(language, UI_LANGUAGE_AUDIO, &reason))
            CtlDropListAddItem(audio, LanguageItemText(language), language);
    if (PrefGetFlag(FLAG_AUDIO_MATCH)) {
        CtlDropListSetSelection(audio, 0);
    } else {
        const unsigned entry = FindEntry(audio, (uint32_t)UiLanguageGet(UI_LANGUAGE_AUDIO));
        if (entry != CTL_DROPLIST_INDEX_NULL)
            CtlDropListSetSelection(audio, entry);
    }
}

// Stores one native name, then counts on the whole set: only when all 11 hold at least one
// character are the lists enabled and refilled. The answers may come in any order, as each call
// checks every name again.
void CDlgOptGeneral::OnTextReady(unsigned language, const wchar_t text[]) {
    ASSERT_TEXT(language < NATIVE_NAMES, "language < arrsize(m_decodedNativeLanguageNames)");
    TArray<wchar_t>& name = m_nativeNames[language];
    name.Clear();
    // A null text is treated as an empty one. It leaves just the terminator, Count() 1, which the
    // check below takes as not ready.
    for (const wchar_t* c = text ? text : L""; *c; ++c)
        name.Add(*c);
    name.Add(0);
    for (const TArray<wchar_t>& each : m_nativeNames)
        if (each.Count() < 2)
            return;
    FrameEnable(Child(CHILD_LANGUAGES_LIST), true);
    FrameEnable(Child(CHILD_AUDIO_LIST), true);
    FillLanguageLists();
}

// Switches the text language, taking the audio language along while the match flag is set. If the
// switch is refused, the list goes back to the language still in use before the reason is shown.
void CDlgOptGeneral::OnTextLanguage(unsigned entry) {
    const FrameId list = Child(CHILD_LANGUAGES_LIST);
    const unsigned language = CtlDropListGetItemData(list, entry);
    if (language == (unsigned)UiLanguageGet(UI_LANGUAGE_TEXT))
        return;
    unsigned reason = 0;
    if (UiLanguageSet(language, UI_LANGUAGE_TEXT, &reason)) {
        if (PrefGetFlag(FLAG_AUDIO_MATCH))
            UiLanguageSet(language, UI_LANGUAGE_AUDIO, &reason);
        return;
    }
    const unsigned current = FindEntry(list, (uint32_t)UiLanguageGet(UI_LANGUAGE_TEXT));
    if (current != CTL_DROPLIST_INDEX_NULL)
        CtlDropListSetSelection(list, current);
    ShowLanguageRefusal(reason, language);
}

// Item data is either a language or the match marker, and the marker stands for the current text
// language. Example: match is on, text and audio are 2, and the player picks 3. The flag is
// cleared and 3 is requested; if that is refused, the flag is set again and entry 0 selected.
void CDlgOptGeneral::OnAudioLanguage(unsigned entry) {
    const FrameId list = Child(CHILD_AUDIO_LIST);
    const uint32_t data = CtlDropListGetItemData(list, entry);
    const bool match = data == AUDIO_MATCHES_TEXT;
    const bool wasMatch = PrefGetFlag(FLAG_AUDIO_MATCH) != 0;
    if (wasMatch && match)
        return;
    PrefSetFlag(FLAG_AUDIO_MATCH, match);
    const unsigned wanted = match ? (unsigned)UiLanguageGet(UI_LANGUAGE_TEXT) : data;
    unsigned reason = 0;
    // If the audio already is in the wanted language, changing the flag was all there was to do,
    // and no switch is requested.
    if (wanted == (unsigned)UiLanguageGet(UI_LANGUAGE_AUDIO) || UiLanguageSet(wanted, UI_LANGUAGE_AUDIO, &reason))
        return;
    const unsigned current = FindEntry(list, (uint32_t)UiLanguageGet(UI_LANGUAGE_AUDIO));
    if (wasMatch) {
        PrefSetFlag(FLAG_AUDIO_MATCH, 1);
        CtlDropListSetSelection(list, 0);
    } else if (current != CTL_DROPLIST_INDEX_NULL) {
        CtlDropListSetSelection(list, current);
    } else {
        return;
    }
    ShowLanguageRefusal(reason, wanted);
}

void CDlgOptGeneral::OnChildNotify(const FrameMsgNotify& notify) {
    const unsigned child = notify.childId, code = notify.notifyId;
    const unsigned param = (unsigned)notify.notifyParam;
    // Check boxes are handled from the table and return here for every code, so the switch below
    // never sees their child codes.
    if (const Box* box = FindBox(child)) {
        if (code == CTL_BTN_NOTIFY_CHECKED || code == CTL_BTN_NOTIFY_UNCHECKED) {
            const bool checked = code == CTL_BTN_NOTIFY_CHECKED;
            PrefSetFlag(box->flag, box->inverted ? !checked : checked);
        }
        return;
    }
    switch (child) {
    case CHILD_CLOCK_LIST:
        if (code == CTL_DROPLIST_NOTIFY_SELECTION)
            PrefSetValue(PREF_VALUE_CLOCK_MODE, param);
        break;
    case CHILD_FILTER_LIST:
        if (code == CTL_DROPLIST_NOTIFY_SELECTION) {
            PrefSetFilterLevel(param);
            // The broadcast carries the address of this local, so a receiver must read the level
            // during the call and not keep the pointer.
            uint32_t level = param;
            FrameBroadcast(UI_MSG_FILTER_LEVEL_CHANGED, &level, 0);
        }
        break;
    case CHILD_FLOATER_SLIDER:
    case CHILD_FOV_SLIDER:
    case CHILD_ROTATE_SLIDER: {
        // Only letting go of the slider counts; the values passed while dragging are neither
        // stored nor sent to the camera.
        if (code != CTL_SLIDER_NOTIFY_RELEASED)
            break;
        const DlgOptHooks& hooks = DlgOptGetHooks();
        if (child == CHILD_FLOATER_SLIDER) {
            PrefSetValue(PREF_VALUE_FLOATER_SCALE, param);
        } else if (child == CHILD_FOV_SLIDER) {
            PrefSetValue(PREF_VALUE_CAMERA_FOV, param);
            if (hooks.camSetFovDegrees)
                hooks.camSetFovDegrees((float)param);
        } else {
            PrefSetValue(PREF_VALUE_CAMERA_ROTATION_SPEED, param);
            if (hooks.camSetRotationSpeed)
                hooks.camSetRotationSpeed((float)param / 100);
        }
        break;
    }
    case CHILD_LANGUAGES_LIST:
        if (code == CTL_DROPLIST_NOTIFY_SELECTION)
            OnTextLanguage(param);
        break;
    case CHILD_AUDIO_LIST:
        if (code == CTL_DROPLIST_NOTIFY_SELECTION)
            OnAudioLanguage(param);
        break;
    default: break;
    }
}

bool CDlgOptGeneral::OnMessage(const FrameMsgHdr& hdr, void* p1, void* p2) {
    (void)p2;
    if (hdr.msgId != FRAME_MSG_TEXT_READY)
        return false;
    const FrameMsgTextReady& ready = *(const FrameMsgTextReady*)p1;
    OnTextReady((unsigned)ready.param, ready.text);
    return true;
}

// The label column is as wide as the widest label plus 10: with a widest label of 140, each label
// gets exactly 150 and all controls start at the same x. The widths are measured from the live
// label frames, so the labels must exist by now.
void CDlgOptGeneral::BuildLayout() {
    Ui::CLayout& l = m_layout;
    float labelWidth = 0;
    for (const unsigned* row : ROWS) {
        const float w = FrameMeasureUnbounded(Child(row[0])).x;
        labelWidth = w > labelWidth ? w : labelWidth;
    }
    labelWidth += 10;
    l.BeginColumn(3, 0, 1);
    l.AddFrame(CHILD_HEADER, 3, 0, 1);
    l.AddSpace(3, 1, 0);
    for (const unsigned* row : ROWS) {
        l.BeginRow(3, 0, 1);
        l.AddFrameEx(row[0], Ui::CLayout::MakeFlags(0, 3, 1), {labelWidth, 0}, Ui::CLayout::DIMS_EXACT);
        l.AddFrame(row[1], 3, 1, 1);
        l.End();
    }
    for (unsigned child : BOX_ORDER)
        if (Child(child))
            l.AddFrame(child, 3, 0, 1);
    l.End();
}

}  // namespace

int DlgOptGeneralProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return DlgOptPageProc<CDlgOptGeneral>(hdr, p1, p2);
}
