// The tabard designer's pickers: the three colours (the entry being edited,
// a palette of the sixteen guild colours at its brightness, the brightness
// slider), the pattern and its variant stepped by arrows, and the emblem.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/random.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/composite/composite.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vnguild.h"

namespace {

// A swatch with its gap makes a step of 22 units, which the palette's measure and layout both
// build on.
const float LINE = 20, GAP = 4, BUTTON_H = 22, SWATCH = 18, ARROW_W = 36;
const uint32_t SWATCH_BORDER = 0xFFFFFFFF;

// A swatch of the palette: its colour, a white border while selected; a
// press raises notification 6.
const unsigned SWATCH_MSG_SET = 70;  // p1: colour, p2: selected flag
class CVnSwatch : public CUiCtl {
public:
    // Draws only when the background layer is being rebuilt; content for other layers is left
    // alone.
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        if (!(build.invalidLayers & 1u << FRAME_LAYER_BACKGROUND))
            return;
        const FrameRect& f = build.frame;
        // The border covers the full frame and the colour starts 2 units in, so a white edge 2
        // units wide remains visible. A swatch of 18 units gets outlines at insets 2 to 8; inset 9
        // would have no width left.
        if (m_selected)
            FrameAddColorRect(m_frameId, f, SWATCH_BORDER, 0xffffffff, FRAME_LAYER_BACKGROUND);
        // The colour inside the border, as outlines one inside the other.
        for (float inset = 2; 2 * inset < f.x1 - f.x0 && 2 * inset < f.y1 - f.y0; ++inset)
            FrameAddColorRect(m_frameId, {f.x0 + inset, f.y0 + inset, f.x1 - inset, f.y1 - inset}, m_colour, 0xffffffff,
                              FRAME_LAYER_BACKGROUND);
    }
    // Passes the swatch's own child code along with the notification. Buttons other than 0 are
    // ignored.
    void OnMouseButton(void* p1) override {
        if (((const FrameMsgMouse*)p1)->button == 0)
            FrameNotify(m_frameId, VN_TABARD_NOTIFY_CHANGED, FrameGetChildCode(m_frameId), nullptr);
    }
    // The palette sends its state to all swatches after each change, so equal values return early.
    // Moving the selection at the same brightness then redraws just the old and the new swatch.
    void Set(uint32_t colour, bool selected) {
        if (colour == m_colour && selected == m_selected)
            return;
        m_colour = colour;
        m_selected = selected;
        FrameInvalidateContent(m_frameId);
    }

private:
    uint32_t m_colour = 0xFF000000;
    bool m_selected = false;
};
int SwatchProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    // Both values travel in the pointers themselves: p1 holds the colour and a non-null p2 means
    // selected.
    case SWATCH_MSG_SET: UiCtlInstance::Ptr<CVnSwatch>(*hdr)->Set((uint32_t)(uintptr_t)p1, p2 != nullptr); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnSwatch>(hdr, p1, p2);
}

// The create parameter points to the pointer that the page passed in. The result is null for a
// guild without a cape, which each picker must check before reading words.
const GuildCliCape* CapeOf(void* createParam) {
    return *(const GuildCliCape* const*)createParam;
}

// --- colours
enum : unsigned { ENTRY_BACKGROUND = 0, ENTRY_EMBLEM = 1, ENTRY_PATTERN = 2, ENTRIES = 3 };
// The entry buttons use the entry numbers 0 to 2 as child codes, so the slider takes 3 and the
// swatches start well above. A swatch's colour is its code minus COLOR_SWATCH_FIRST.
enum : unsigned { COLOR_BRIGHTNESS = 3, COLOR_SWATCH_FIRST = 0x100 };
// The record's word of each entry.
const unsigned ENTRY_WORD[ENTRIES] = {GUILD_CAPE_BACKGROUND_COLOR, GUILD_CAPE_EMBLEM_COLOR, GUILD_CAPE_PATTERN_COLOR};
// Indexed by entry, in the same order as ENTRY_WORD, so the two tables must change together.
const unsigned ENTRY_TEXT[ENTRIES] = {1030, 1029, 1031};

// Holds a colour and a brightness for each of the three entries, while one slider and one palette
// serve whichever entry m_curr names. Changing entry therefore reloads those controls from
// m_colors, and changing a control writes back to m_colors[m_curr].
class CVnGuildTabardColor : public CUiCtl {
public:
    // The children come first because Read and UpdatePalette send to the slider and the swatches.
    // The button loop sets only the order of creation; OnLayout places the buttons in another
    // order.
    void OnCreate(void* createParam) override {
        for (unsigned e : {ENTRY_EMBLEM, ENTRY_BACKGROUND, ENTRY_PATTERN})
            GmSkAcqButton(m_frameId, 0x20000, e, ENTRY_TEXT[e]);
        for (unsigned i = 0; i < VN_TABARD_COLORS; ++i)
            FrameCreate(m_frameId, 0, COLOR_SWATCH_FIRST + i, SwatchProc, 0, L"Swatch");
        // Both ends are inclusive, so the highest position is one less than the number of
        // brightness steps.
        const CtlSliderRange range = {0, (int)VN_TABARD_BRIGHTNESS - 1};
        FrameCreate(m_frameId, 0, COLOR_BRIGHTNESS, UiCtlSliderProc, (uintptr_t)&range, L"Brightness");
        if (const GuildCliCape* cape = CapeOf(createParam)) {
            Read(cape->words);
        } else {
            for (Entry& e : m_colors)
                e = {0, VN_TABARD_BRIGHTNESS_DEFAULT};
            CtlSliderSetValue(FrameGetChild(m_frameId, COLOR_BRIGHTNESS), (int)VN_TABARD_BRIGHTNESS_DEFAULT);
            // No swatch is chosen until the first change.
            UpdatePalette(false);
        }
        UpdateButtons();
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = {8 * (SWATCH + GAP), 4 * LINE + 2 * SWATCH}; }
    // Three buttons on top, two rows of eight swatches below, then the slider. At a width of 212
    // each button is 68 wide and they start 72 apart. Swatch 9 falls in column 1 of row 1, so it
    // lies 22 right of the left edge and 70 below the top.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = std::max(0.0f, c.x1 - c.x0), third = (w - 2 * GAP) / 3;
        float x = c.x0;
        for (unsigned e : {ENTRY_BACKGROUND, ENTRY_EMBLEM, ENTRY_PATTERN}) {
            // Clamped here because the width of a third turns negative once the client is narrower
            // than the two gaps.
            FrameSetRect(FrameGetChild(m_frameId, e), {x, c.y1 - BUTTON_H}, {std::max(0.0f, third), BUTTON_H});
            x += third + GAP;
        }
        for (unsigned i = 0; i < VN_TABARD_COLORS; ++i)
            FrameSetRect(FrameGetChild(m_frameId, COLOR_SWATCH_FIRST + i),
                         {c.x0 + (i % 8) * (SWATCH + GAP), c.y1 - BUTTON_H - GAP - (i / 8 + 1) * (SWATCH + GAP)},
                         {SWATCH, SWATCH});
        FrameSetRect(FrameGetChild(m_frameId, COLOR_BRIGHTNESS), {c.x0, c.y1 - BUTTON_H - 3 * (SWATCH + GAP) - LINE},
                     {w, LINE});
    }
    // Choosing an entry changes only what is being edited, so the page is not notified. Choosing a
    // swatch or moving the slider changes the design and is reported upwards.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (FrameIsDestroying(m_frameId))
            return;
        if (n->childId < ENTRIES && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // Must be set before the calls below, which all read the entry it names.
            m_curr = n->childId;
            ASSERT_TEXT(m_curr < ENTRIES, "m_currColor < arrsize(m_colors)");
            CtlSliderSetValue(FrameGetChild(m_frameId, COLOR_BRIGHTNESS), (int)m_colors[m_curr].brightness);
            UpdatePalette(true);
            UpdateButtons();
        } else if (n->childId >= COLOR_SWATCH_FIRST && n->notifyId == VN_TABARD_NOTIFY_CHANGED) {
            // Code 0x105, for example, is colour 5. The brightness of the entry is kept.
            m_colors[m_curr].color = (unsigned)(n->childId - COLOR_SWATCH_FIRST);
            UpdatePalette(true);
            FrameNotify(m_frameId, VN_TABARD_NOTIFY_CHANGED, 0, nullptr);
        } else if (n->childId == COLOR_BRIGHTNESS &&
                   (n->notifyId == CTL_SLIDER_NOTIFY_CHANGED || n->notifyId == CTL_SLIDER_NOTIFY_RELEASED)) {
            // Clamping as a signed number turns a negative position into 0; converted to unsigned
            // first, it would become a huge value.
            m_colors[m_curr].brightness = (unsigned)std::clamp((int)n->notifyParam, 0, (int)VN_TABARD_BRIGHTNESS - 1);
            UpdatePalette(true);
            FrameNotify(m_frameId, VN_TABARD_NOTIFY_CHANGED, 0, nullptr);
        }
    }
    // Gives each entry a brightness from 0 to 15 and a colour of the palette. It raises no
    // notification; whoever asked for it collects the result with Write.
    void Random() {
        for (Entry& e : m_colors) {
            e.brightness = RandomGetUnsigned() & 0xF;
            e.color = RandomGetUnsigned() % VN_TABARD_COLORS;
        }
        UpdatePalette(true);
    }
    // Fills only the three colour words and leaves the rest of the caller's record alone, so the
    // pickers can share one record.
    void Write(uint32_t* words) const {
        ASSERT_TEXT(words, "tabard");
        for (unsigned e = 0; e < ENTRIES; ++e)
            words[ENTRY_WORD[e]] = VnTabardPack(m_colors[e].color, m_colors[e].brightness);
    }
    // Takes the colour from bits 4 to 7 and the brightness from bits 0 to 3, ignoring higher bits.
    // A word of 0x5A gives colour 5 and brightness 10. The slider and the palette are then
    // refreshed for the current entry.
    void Read(const uint32_t* words) {
        ASSERT_TEXT(words, "tabard");
        for (unsigned e = 0; e < ENTRIES; ++e)
            m_colors[e] = {(unsigned)(words[ENTRY_WORD[e]] >> 4 & 0xF), (unsigned)(words[ENTRY_WORD[e]] & 0xF)};
        CtlSliderSetValue(FrameGetChild(m_frameId, COLOR_BRIGHTNESS), (int)m_colors[m_curr].brightness);
        UpdatePalette(true);
    }

private:
    // The colour is an index into the palette, not a drawable value; CompositeGuildColor makes
    // that from the packed pair.
    struct Entry {
        unsigned color, brightness;
    };
    // Shows all colours at the current entry's brightness, so moving the slider recolours the
    // whole palette. With selection false no swatch is marked, although the entry still holds a
    // colour.
    void UpdatePalette(bool selection) {
        for (unsigned i = 0; i < VN_TABARD_COLORS; ++i)
            FrameSendMsg(FrameGetChild(m_frameId, COLOR_SWATCH_FIRST + i), SWATCH_MSG_SET,
                         (void*)(uintptr_t)CompositeGuildColor(VnTabardPack(i, m_colors[m_curr].brightness)),
                         (void*)(uintptr_t)(selection && i == m_colors[m_curr].color));
    }
    // The entry being edited is the one whose button is down.
    void UpdateButtons() {
        // The current entry's button is disabled, so it cannot be clicked again, and the others
        // are enabled for switching.
        for (unsigned e = 0; e < ENTRIES; ++e)
            FrameEnable(FrameGetChild(m_frameId, e), e != m_curr);
    }
    Entry m_colors[ENTRIES] = {};
    // The emblem's colour is the one edited until another button is clicked.
    unsigned m_curr = ENTRY_EMBLEM;
};

// Shared by the three pickers, which lets the page treat them alike. T must offer Random, Write
// and Read. Write receives its destination in p2, while Read takes its source from p1.
template <class T>
int PickerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, CtlDefProc, 0);
    case VN_TABARD_MSG_RANDOM: UiCtlInstance::Ptr<T>(*hdr)->Random(); return 0;
    case VN_TABARD_MSG_WRITE: UiCtlInstance::Ptr<T>(*hdr)->Write((uint32_t*)p2); return 0;
    case VN_TABARD_MSG_READ: UiCtlInstance::Ptr<T>(*hdr)->Read((const uint32_t*)p1); return 0;
    default: break;
    }
    return UiCtlInstanceProc<T>(hdr, p1, p2);
}

// --- pattern: the label with the pattern and variant, and four arrows.
enum : unsigned { PATTERN_TEXT = 1, PATTERN_LEFT_LARGE = 2, PATTERN_LEFT = 3, PATTERN_RIGHT = 4, PATTERN_RIGHT_LARGE = 5 };
const unsigned TEXT_PATTERN = 1028;
// Indexed by child code minus PATTERN_LEFT_LARGE, so the order must follow the arrow codes.
const wchar_t* const ARROWS[] = {L"<<", L"<", L">", L">>"};

// Keeps pattern and variant as zero-based numbers. Arrow clicks change them through VnTabardStep,
// Show renews the label, and the page is then told to fetch the words.
class CVnGuildTabardPattern : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const GuildCliCape* cape = CapeOf(createParam);
        // This word is not edited here. It is kept from the guild's cape and handed back by Write,
        // or 0 if there is no cape. Read does not touch it, so it must be taken at creation.
        m_carried = cape ? cape->words[GUILD_CAPE_CARRIED] : 0;
        FrameCreate(m_frameId, 0x4000, PATTERN_TEXT, CtlTextProc, 0, L"TxtPattern");
        for (unsigned code = PATTERN_LEFT_LARGE; code <= PATTERN_RIGHT_LARGE; ++code) {
            const FrameId b = FrameCreate(m_frameId, 0x20000, code, UiCtlBtnProc, 0, L"Arrow");
            CtlBtnSetCodedText(b, TextEncodeLiteral(ARROWS[code - PATTERN_LEFT_LARGE]));
        }
        if (cape)
            Read(cape->words);
        else
            Show();
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = {4 * ARROW_W + 100, BUTTON_H}; }
    // The outer arrows stand at the edges, with the small ones inside them and the label between.
    // At a width of 212 the arrows start at 0, 40, 136 and 176, and the label keeps 52 units from
    // x 80.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = std::max(0.0f, c.x1 - c.x0);
        FrameSetRect(FrameGetChild(m_frameId, PATTERN_LEFT_LARGE), {c.x0, c.y0}, {ARROW_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, PATTERN_LEFT), {c.x0 + ARROW_W + GAP, c.y0}, {ARROW_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, PATTERN_RIGHT), {c.x1 - 2 * ARROW_W - GAP, c.y0}, {ARROW_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, PATTERN_RIGHT_LARGE), {c.x1 - ARROW_W, c.y0}, {ARROW_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, PATTERN_TEXT), {c.x0 + 2 * (ARROW_W + GAP), c.y0},
                     {std::max(0.0f, w - 4 * (ARROW_W + GAP)), BUTTON_H});
    }
    // Relies on the arrow codes being consecutive, so one range check rejects the label and
    // unknown children.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (FrameIsDestroying(m_frameId) || n->notifyId != CTL_BTN_NOTIFY_CLICKED || n->childId < PATTERN_LEFT_LARGE ||
            n->childId > PATTERN_RIGHT_LARGE)
            return;
        const bool large = n->childId == PATTERN_LEFT_LARGE || n->childId == PATTERN_RIGHT_LARGE;
        // The two left arrows have the lower codes, so one comparison gives the direction. The
        // step function may change both numbers, which is why it receives pointers to them.
        VnTabardStep(&m_pattern, &m_variant, n->childId <= PATTERN_LEFT ? -1 : 1, large);
        Show();
        FrameNotify(m_frameId, VN_TABARD_NOTIFY_CHANGED, 0, nullptr);
    }
    // Picks both numbers independently. Like the other pickers it refreshes its label but leaves
    // notifying to the caller.
    void Random() {
        m_pattern = RandomGetUnsigned() % VN_TABARD_PATTERNS;
        m_variant = RandomGetUnsigned() % VN_TABARD_VARIANTS;
        Show();
    }
    void Write(uint32_t* words) const {
        ASSERT_TEXT(words, "tabard");
        words[GUILD_CAPE_PATTERN] = m_pattern;
        words[GUILD_CAPE_VARIANT] = m_variant;
        words[GUILD_CAPE_CARRIED] = m_carried;
    }
    // The remainder brings any stored number into range. A value equal to VN_TABARD_PATTERNS, for
    // instance, becomes pattern 0.
    void Read(const uint32_t* words) {
        ASSERT_TEXT(words, "tabard");
        m_pattern = words[GUILD_CAPE_PATTERN] % VN_TABARD_PATTERNS;
        m_variant = words[GUILD_CAPE_VARIANT] % VN_TABARD_VARIANTS;
        Show();
    }

private:
    void Show() {
        // Players see numbers from 1, so pattern 0 with variant 2 is shown as 1 and 3. The empty
        // last element ends the list.
        const TextParam params[] = {{TEXT_PARAM_NUM1, m_pattern + 1}, {TEXT_PARAM_NUM1 + 1, m_variant + 1}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, PATTERN_TEXT), TextEncodeParams(TEXT_PATTERN, params));
    }
    unsigned m_pattern = 0, m_variant = 0;
    uint32_t m_carried = 0;
};

// --- emblem: its number between two arrows.
enum : unsigned { EMBLEM_TEXT = 0, EMBLEM_LEFT = 1, EMBLEM_RIGHT = 2 };
const unsigned TEXT_EMBLEM = 1024;

// Works like the pattern picker but with a single number and one step size; it writes just the
// emblem word.
class CVnGuildTabardEmblem : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        FrameCreate(m_frameId, 0x4000, EMBLEM_TEXT, CtlTextProc, 0, L"TxtEmblem");
        for (unsigned code : {EMBLEM_LEFT, EMBLEM_RIGHT}) {
            const FrameId b = FrameCreate(m_frameId, 0x20000, code, UiCtlBtnProc, 0, L"Arrow");
            CtlBtnSetCodedText(b, TextEncodeLiteral(code == EMBLEM_LEFT ? L"<" : L">"));
        }
        // Read and Show both set the label, so the label has its text from the start in either
        // case.
        if (const GuildCliCape* cape = CapeOf(createParam))
            Read(cape->words);
        else
            Show();
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = {2 * ARROW_W + 100, BUTTON_H}; }
    // The label takes what the two arrows and their gaps leave: 132 units at a width of 212, and
    // none once the client is narrower than 80.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(FrameGetChild(m_frameId, EMBLEM_LEFT), {c.x0, c.y0}, {ARROW_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, EMBLEM_RIGHT), {c.x1 - ARROW_W, c.y0}, {ARROW_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, EMBLEM_TEXT), {c.x0 + ARROW_W + GAP, c.y0},
                     {std::max(0.0f, c.x1 - c.x0 - 2 * (ARROW_W + GAP)), BUTTON_H});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (FrameIsDestroying(m_frameId) || n->notifyId != CTL_BTN_NOTIFY_CLICKED ||
            (n->childId != EMBLEM_LEFT && n->childId != EMBLEM_RIGHT))
            return;
        // Stepping left adds the count less one instead of subtracting 1, because the number is
        // unsigned. From 0 this gives the last emblem, and stepping right from the last gives 0.
        m_selected = (m_selected + (n->childId == EMBLEM_LEFT ? VN_TABARD_EMBLEMS - 1 : 1)) % VN_TABARD_EMBLEMS;
        ASSERT_TEXT(m_selected < VN_TABARD_EMBLEMS, "index < ConstGuildGetValidEmblemCount()");
        Show();
        FrameNotify(m_frameId, VN_TABARD_NOTIFY_CHANGED, 0, nullptr);
    }
    void Random() {
        // The present emblem goes in together with the random number, so the helper can take it
        // into account.
        m_selected = VnTabardRandomEmblem(m_selected, RandomGetUnsigned());
        Show();
    }
    void Write(uint32_t* words) const {
        ASSERT_TEXT(words, "tabard");
        words[GUILD_CAPE_EMBLEM] = m_selected;
    }
    void Read(const uint32_t* words) {
        ASSERT_TEXT(words, "tabard");
        // A stored number beyond the last emblem wraps into range, which keeps the limit that the
        // arrow handler asserts.
        m_selected = words[GUILD_CAPE_EMBLEM] % VN_TABARD_EMBLEMS;
        Show();
    }

private:
    void Show() {
        // The label counts from 1, while m_selected and the record count from 0.
        const TextParam params[] = {{TEXT_PARAM_NUM1, m_selected + 1}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, EMBLEM_TEXT), TextEncodeParams(TEXT_EMBLEM, params));
    }
    unsigned m_selected = 0;
};

}  // namespace

// This wrapper and the two below give the page plain functions to pass to FrameCreate, while the
// picker classes stay private to this file.
int VnGuildTabardColorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return PickerProc<CVnGuildTabardColor>(hdr, p1, p2);
}
int VnGuildTabardPatternProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return PickerProc<CVnGuildTabardPattern>(hdr, p1, p2);
}
int VnGuildTabardEmblemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return PickerProc<CVnGuildTabardEmblem>(hdr, p1, p2);
}
