// The info panel: the selected character's summary as lines of text, each
// in the form that matches the character's sex.
#include "qm/ui/char/uichinfo.h"

#include <algorithm>

#include "base/rtl/str.h"
#include "engine/controls/ctltext.h"
#include "engine/text/coded.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/const/constchar.h"
#include "qm/const/constmission.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/char/uichsummary.h"
#include "qm/ui/char/uichint.h"
#include "qm/ui/uimargins.h"

namespace {

// Turns a character's stored summary into lines of text and keeps a few of its values for other
// code to query. Showing a name fetches its record, parses the summary, and then either fills the
// lines or hides all but the name and an invalid notice. The lines are children made once on
// create; later calls only change their text and visibility and ask for a new layout, which skips
// hidden lines. The frame procedure routes the panel's own messages to the instance and leaves the
// others to the shared instance handler.
const unsigned TEXT_NAME = 8, TEXT_INVALID = 460, TEXT_LOCATION = 455, TEXT_GUILD_HALL = 511;
const unsigned TEXT_PVP = 457, TEXT_PVE = 456, TEXT_LEVEL = 458, TEXT_TWO_PROFESSIONS = 767, TEXT_NO_PROFESSION = 3;
// The endings of the lines that take the form of the character's sex: the
// second for sex 0.
const unsigned TEXT_ENDING = 10, TEXT_ENDING_SEX_0 = 11;
const unsigned NAME_STYLE = 8;
const unsigned LINE_STYLE = 0x300;
const float LEFT_INSET = 15;
const float MIN_WIDTH = 256, MIN_HEIGHT = 140;
const unsigned PLACE_FLAGS = FRAME_PLACE_CONSUME_HEIGHT | FRAME_PLACE_TOP | FRAME_PLACE_LEFT;
const unsigned CHAPTER_FIRST = 1, CHAPTER_LAST = 5;

// INFO_PVP is bit 0, so masking the flags with it already gives the 0 or 1 that Answer returns.
const uint32_t INFO_PVP = 0x1, INFO_VALID = 0x2, INFO_VISIBILITY = 0x4;

// The children in the order they are made; the name's line has a style of its own.
const unsigned ORDER[UI_CHAR_INFO_CHILDREN] = {UI_CHAR_INFO_CHILD_NAME,     UI_CHAR_INFO_CHILD_PROFESSIONS,
                                               UI_CHAR_INFO_CHILD_PLAY_MODE, UI_CHAR_INFO_CHILD_CHAPTER,
                                               UI_CHAR_INFO_CHILD_LEVEL,    UI_CHAR_INFO_CHILD_LOCATION,
                                               UI_CHAR_INFO_CHILD_INVALID};

// The children must exist before Show runs, since it sets their texts and visibility; OnCreate
// therefore makes them first and then shows the name from the create parameter.
class CUiCharInfo final : public CUiCharArranged {
public:
    void OnCreate(void* createParam) override {
        for (unsigned code : ORDER) {
            const FrameId line =
                FrameCreate(m_frameId, code == UI_CHAR_INFO_CHILD_INVALID ? 0 : LINE_STYLE, code, CtlTextProc, 0);
            if (code == UI_CHAR_INFO_CHILD_NAME)
                FrameSetTextStyle(line, NAME_STYLE);
        }
        Show(*(const wchar_t* const*)createParam);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        const FrameVec2 content = Arrange(measure.innerWidth, measure.innerHeight, false);
        *measure.result = {std::max(MIN_WIDTH, content.x), std::max(MIN_HEIGHT, content.y)};
    }

    void Show(const wchar_t name[]);
    // Answers from the values the last Show stored, without fetching the record again. After an
    // invalid summary the chapter is -1, which reads as 0xFFFFFFFF in the unsigned answer, and
    // both professions are CHAR_PROFESSIONS, one past the valid range.
    uint32_t Answer(unsigned msgId) const {
        switch (msgId) {
        case UI_CHAR_INFO_MSG_CHAPTER: return (uint32_t)m_chapter;
        case UI_CHAR_INFO_MSG_IS_PVP: return m_infoFlags & INFO_PVP;
        case UI_CHAR_INFO_MSG_PROF_PRIMARY: return m_profPrimary;
        case UI_CHAR_INFO_MSG_PROF_SECONDARY: return m_profSecondary;
        // The remaining query asks whether the last summary was valid; INFO_VALID is bit 1, so it
        // is turned into 0 or 1.
        default: return (m_infoFlags & INFO_VALID) ? 1 : 0;
        }
    }

private:
    // A line that takes the form of the character's sex.
    void SetText(unsigned code, const wchar_t coded[], bool sex0) {
        CtlTextSetCodedText(Child(code), TextConcatId(coded, sex0 ? TEXT_ENDING_SEX_0 : TEXT_ENDING));
    }
    // The shown lines from the top down, half a font height apart, in from the left.
    FrameVec2 Arrange(float width, float height, bool place) override {
        const float gap = FrameGetFontHeight(m_frameId) / 2;
        CUiMargins margins(width, height, place);
        margins.Gap(LEFT_INSET, FRAME_PLACE_LEFT);
        for (unsigned code : ORDER) {
            // A hidden line takes neither its height nor its gap. At a font height of 16 each gap
            // is 8, so a valid PvE character's six lines take 48 of gaps and a PvP character's
            // five take 40.
            if (FrameIsShown(Child(code))) {
                margins.Gap(gap, FRAME_PLACE_TOP);
                margins.Put(Child(code), PLACE_FLAGS);
            }
        }
        return margins.Occupied();
    }

    wchar_t m_characterName[NETCLI_NAME_CHARS] = {};
    int32_t m_chapter = -1;
    uint32_t m_infoFlags = 0;
    // CHAR_PROFESSIONS stands for no known profession until a valid summary has been shown.
    uint32_t m_profPrimary = CHAR_PROFESSIONS;
    uint32_t m_profSecondary = CHAR_PROFESSIONS;
};

// May be called again for another character, so both the valid and the invalid path set every
// stored value and end by invalidating the layout. A null name is treated as an empty one.
void CUiCharInfo::Show(const wchar_t name[]) {
    StrCopy(m_characterName, name ? name : L"", NETCLI_NAME_CHARS);
    NetCliCharacter record;
    NetCliGetCharacter(m_characterName, &record);
    ASSERT_TEXT(!StrCmp(m_characterName, record.name), "!StrCmp(m_characterName, characterInfo.characterName)");
    UiCharSummary summary;
    unsigned error = 0;
    // The stored size is capped at the buffer's size, so the parser is never told to read past the
    // record.
    const unsigned bytes = record.summaryBytes < NETCLI_SUMMARY_BYTES ? record.summaryBytes : NETCLI_SUMMARY_BYTES;
    // The parse counts as good only if it succeeds and also leaves the error at 0.
    const bool valid = UiCharSummaryParse(&summary, bytes, record.summary, &error) && !error;
    const bool sex0 = CharCliAppearanceDecode(CHAR_APPEARANCE_SEX, summary.m_appearance) == 0;
    const TextParam literal[] = {{TEXT_PARAM_STR1, 0, m_characterName}, {}};
    CtlTextSetCodedText(Child(UI_CHAR_INFO_CHILD_NAME), TextEncodeParams(TEXT_NAME, literal));

    for (unsigned code : {UI_CHAR_INFO_CHILD_CHAPTER, UI_CHAR_INFO_CHILD_LEVEL, UI_CHAR_INFO_CHILD_LOCATION,
                          UI_CHAR_INFO_CHILD_PROFESSIONS, UI_CHAR_INFO_CHILD_PLAY_MODE})
        FrameShow(Child(code), valid);
    FrameShow(Child(UI_CHAR_INFO_CHILD_INVALID), !valid);
    if (!valid) {
        SetText(UI_CHAR_INFO_CHILD_INVALID, TextEncodeId(TEXT_INVALID), sex0);
        m_chapter = -1;
        m_profPrimary = m_profSecondary = CHAR_PROFESSIONS;
        m_infoFlags = 0;
        FrameInvalidateLayout(m_frameId);
        return;
    }
    m_chapter = (int32_t)summary.m_chapter;
    m_profPrimary = UiCharSummaryGetProfession(summary);
    m_profSecondary = summary.m_profSecondary;
    m_infoFlags = (summary.m_isPvp ? INFO_PVP : 0) | INFO_VALID | (summary.m_visibilityFlag ? INFO_VISIBILITY : 0);

    // Where it was last: a guild hall, or the map's name.
    unsigned place = 0;
    // The guild key is tested first, so a character with both a key and a map shows the guild
    // hall. The map id indexes the mission data, so 0 and ids from MISSIONS up are not looked up.
    if (UiCharSummaryHasGuildKey(summary))
        place = TEXT_GUILD_HALL;
    else if (summary.m_mapId && summary.m_mapId < MISSIONS)
        place = ConstMissionGetClientData(summary.m_mapId).words[CONST_MISSION_WORD_NAME];
    if (place) {
        const TextParam nested[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(place)}, {}};
        CtlTextSetCodedText(Child(UI_CHAR_INFO_CHILD_LOCATION), TextEncodeParams(TEXT_LOCATION, nested));
    }

    if (summary.m_isPvp) {
        SetText(UI_CHAR_INFO_CHILD_PLAY_MODE, TextEncodeId(TEXT_PVP), sex0);
        // This has to follow the loop above, which showed the chapter line for every valid
        // summary. The chapter number itself is still stored and can be queried.
        FrameShow(Child(UI_CHAR_INFO_CHILD_CHAPTER), false);
    } else {
        SetText(UI_CHAR_INFO_CHILD_PLAY_MODE, TextEncodeId(TEXT_PVE), sex0);
        if (summary.m_chapter >= CHAPTER_FIRST && summary.m_chapter <= CHAPTER_LAST)
            SetText(UI_CHAR_INFO_CHILD_CHAPTER, TextEncodeId(ConstChapterGetShortText(summary.m_chapter)), sex0);
    }

    const TextParam level[] = {{TEXT_PARAM_NUM1, summary.m_level}, {}};
    SetText(UI_CHAR_INFO_CHILD_LEVEL, TextEncodeParams(TEXT_LEVEL, level), sex0);

    // Only these local copies map out-of-range values to 0, meaning none; the members keep the raw
    // values for Answer.
    const unsigned primary = m_profPrimary < CHAR_PROFESSIONS ? m_profPrimary : 0;
    const unsigned secondary = m_profSecondary < CHAR_PROFESSIONS ? m_profSecondary : 0;
    // The secondary decides the form: 3 and 5 give the text with two names, 3 and 0 give the
    // single name, and 0 and 0 give TEXT_NO_PROFESSION.
    if (secondary) {
        const wchar_t* first = TextEncodeId(ConstCharGetProfessionName(primary));
        const TextParam both[] = {{TEXT_PARAM_SEGMENT1, 0, first},
                                  {TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId(ConstCharGetProfessionName(secondary))},
                                  {}};
        SetText(UI_CHAR_INFO_CHILD_PROFESSIONS, TextEncodeParams(TEXT_TWO_PROFESSIONS, both), sex0);
    } else {
        SetText(UI_CHAR_INFO_CHILD_PROFESSIONS,
                TextEncodeId(primary ? ConstCharGetProfessionName(primary) : TEXT_NO_PROFESSION), sex0);
    }
    // Lines may have been shown, hidden or given a text of another size, so their positions have
    // to be worked out again.
    FrameInvalidateLayout(m_frameId);
}

}  // namespace

int UiCharInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The panel's own messages need a live instance; while the param is still empty they go to the
    // shared handler below instead of being read through a null pointer.
    if (hdr->msgId >= UI_CHAR_INFO_MSG_CHAPTER && hdr->msgId <= UI_CHAR_INFO_MSG_SHOW && hdr->param && *hdr->param) {
        CUiCharInfo* info = UiCtlInstance::Ptr<CUiCharInfo>(*hdr);
        if (hdr->msgId == UI_CHAR_INFO_MSG_SHOW) {
            info->Show((const wchar_t*)p1);
        } else {
            // Every query writes its result through p2, so p2 is required; the show message uses
            // only p1, the name.
            ASSERT_TEXT(p2, "answer");
            *(uint32_t*)p2 = info->Answer(hdr->msgId);
        }
        return 0;
    }
    return UiCtlInstanceProc<CUiCharInfo>(hdr, p1, p2);
}
