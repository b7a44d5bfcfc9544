// Emotes and dances, the gestures of a character's profession, lying down
// and getting up, and the special status pose.
#include <bit>
#include <limits>

#include "base/rtl/exe/file.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avcharattach.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avint.h"
#include "qm/char/cli/charcliagent.h"

using IAgentView::ActionChar;

namespace {

// A gesture is refused only when the current priority is above its own value; an equal one lets it
// through. Lying down can therefore interrupt more than an emote can.
const unsigned PRIORITY_EMOTE = 0x20;
const unsigned PRIORITY_LIE_DOWN = 0x201;

// Emote flags.
const uint32_t EMOTE_EFFECT = 0x1;  // the profession's emote effect shows
const uint32_t EMOTE_DANCER = 0x2;  // a dancer beside the dance
const uint32_t EMOTE_DANCE_EFFECT = 0x4;
const uint32_t EMOTE_KEEP = 0x8;    // the earlier dance's dancer stays; a loop of the same sequence goes on

const uint32_t SEQ_DANCE = 0x43394f1d, SEQ_DANCE_ALT = 0x31939cbb;

// The class gesture of a profession (1..10), by appearance slot 6 of the
// class (1, or not).
const uint32_t GESTURE_DEFAULT = 0x3730e023;
// The row is the profession less one. Column 0 is for characters with AV_CHAR_SEX_ALT and column 1
// for the rest.
const uint32_t s_gestures[10][2] = {
    {0x3730e013, 0x3730e023}, {0x3730e013, 0x3730e013}, {0x4ef90442, 0x51a96ba6}, {0x352ab742, 0x3730e013},
    {0x4fa342d5, 0x352ab742}, {0x51a96bb6, 0x3730e013}, {0x3730e015, 0x352ab742}, {0x3730e015, 0x3730e015},
    {0xd18c4b39, 0xd18c4b3a}, {0xd559e6f2, 0xd559e6f2},
};

const uint32_t s_statusSequences[AV_CHAR_STATUS_SEQUENCES] = {0xb0c99972, 0xd5aa4667, 0x592f606e, 0x3597dd74,
                                                              0x34eebc0b};

// Professions outside 1 to 10, and profession 3, use the first file.
unsigned EmoteFile(unsigned profession) {
    return AvFileId(AV_FILE_EMOTES, profession >= 1 && profession <= 10 && profession != 3 ? profession : 0);
}

}  // namespace

// Settles which sequence really plays before looking it up: a dance may fall back to the
// alternative one, and a sequence the model lacks ends in the resting row. Ghosts and linked
// effects are started on the way, so they can show even when the lookup fails.
void AvChar::PlayEmote(ActionChar* action) {
    if (Priority() > PRIORITY_EMOTE)
        return;
    uint32_t sequence = action->param[0].u;
    const uint32_t flags = action->param[1].u;
    const unsigned variant = action->param[2].u;
    const unsigned row = flags & EMOTE_LOOP ? AV_ROW_EXPLICIT_LOOP : AV_ROW_EXPLICIT;
    if (flags & EMOTE_LOOP) {
        // A kept loop that already plays this sequence is left alone, so it does not jump back to
        // its start.
        if ((flags & EMOTE_KEEP) && sequence == m_seqId)
            return;
        if (!(flags & EMOTE_KEEP))
            m_viewFlags |= AV_CHAR_RESTART;
    }
    // An emote that does not keep the earlier dance also ends its dancer. Clearing the flag lets a
    // later dance make a new one.
    if (!(flags & EMOTE_KEEP) && (m_viewFlags & AV_CHAR_DANCER)) {
        DropGhosts();
        m_viewFlags &= ~AV_CHAR_DANCER;
    }
    const CharCliClass& cls = CharCliClassGetData(m_classId);
    // The visible primary profession decides; the class's own is used only when there is none and
    // the class is flagged as knowing it.
    unsigned shown = m_dataVisible.primary;
    if (!shown && (cls.flags & CHAR_CLASS_PROFESSION_KNOWN))
        shown = cls.profession;

    if (sequence == SEQ_DANCE) {
        if ((flags & EMOTE_DANCER) && (shown == 7 || shown == 8) && !m_modeModel) {
            const bool ownDance = cls.profession == 7 || cls.profession == 8;
            if (!(m_viewFlags & AV_CHAR_DANCER) && ownDance) {
                wchar_t path[FILE_PSEUDO_PATH_CHARS];
                // Two files per profession, the second for AV_CHAR_SEX_ALT: profession 8 with that
                // flag gives (8 - 7) * 2 + 1 = 3.
                const unsigned file =
                    AvFileId(AV_FILE_DANCERS, (cls.profession - 7) * 2 + (m_viewFlags & AV_CHAR_SEX_ALT ? 1 : 0));
                ArchiveFileIdToPath(file, path, FILE_PSEUDO_PATH_CHARS);
                if (AvGhost* dancer = AvGhostCreateFromFile(path, SEQ_DANCE, GHOST_FOREVER, m_position, 0)) {
                    AvGhostSetFacing(dancer, m_dir);
                    AvCharKeepDancer(m_agentId, dancer);
                }
                m_viewFlags |= AV_CHAR_DANCER;
            }
            // Shown as profession 7 or 8 while its class is neither, so it dances the alternative
            // sequence and gets no dancer.
            if (!ownDance)
                sequence = SEQ_DANCE_ALT;
        } else if ((flags & EMOTE_DANCE_EFFECT) && (shown == 9 || shown == 10) && !m_modeModel &&
                   !(m_viewFlags & AV_CHAR_EMOTE_EFFECT)) {
            // Either choice is 9 or 10 here, so the file index below is 0 or 1.
            const unsigned profession = cls.profession == 9 || cls.profession == 10 ? cls.profession : shown;
            LinkEffectFile(AV_LINK_AURA, AvFileId(AV_FILE_DANCE_EFFECTS, profession - 9), 0, 1, LINK_FLAGS);
            m_viewFlags |= AV_CHAR_EMOTE_EFFECT;
        } else {
            sequence = SEQ_DANCE_ALT;
        }
    }
    // The flag is shared with the dance effect above, so the two are never linked together. A
    // dance turned into the alternative one may pass this test.
    if ((flags & EMOTE_EFFECT) && sequence != SEQ_DANCE && !m_modeModel && !(m_viewFlags & AV_CHAR_EMOTE_EFFECT)) {
        LinkEffectFile(AV_LINK_EMOTE, EmoteFile(cls.profession), 0, 1, LINK_FLAGS);
        m_viewFlags |= AV_CHAR_EMOTE_EFFECT;
    }
    const int index = m_model ? SeqFindIndex(m_model, sequence, variant) : -1;
    if (index < 0)
        PlayRow(ChooseRest());
    else
        PlayAnimation(row, sequence, index, INF);
}

void AvChar::PlayClassGesture(ActionChar* action) {
    const CharCliClass& cls = CharCliClassGetData(m_classId);
    const unsigned p = cls.profession;
    // Profession 3 without AV_CHAR_SEX_ALT reads s_gestures[2][1], which is 0x51a96ba6.
    const uint32_t sequence = p >= 1 && p <= 10 ? s_gestures[p - 1][m_viewFlags & AV_CHAR_SEX_ALT ? 0 : 1]
                                                : GESTURE_DEFAULT;
    const int index = m_model ? SeqFindIndex(m_model, sequence, 0) : -1;
    if (index >= 0)
        PlayAnimation(AV_ROW_EXPLICIT, sequence, index, INF);
    // The tier adds a ghost even when the model lacks the gesture. Tier 0 adds none, tier 1 takes
    // file 0, and tier 2 and above take file 1.
    const uint32_t tier = action->param[1].u;
    if (tier)
        SubmitGhost(QueueGhost(AvFileId(AV_FILE_GESTURE_TIERS, tier > 2 ? 1 : tier - 1), SEQ_NONE, 0, GHOST_KIND_FOLLOW,
                               IsFocus() ? GHOST_FLAG_FOCUS : 0));
}

// ---------------------------------------------------------------------------
// Lying down.

void AvChar::PlayLieDown(float seconds) {
    // Fits going down, lying and getting up into the given time. Only going down starts here;
    // getting up is left to a trigger.
    if (Priority() > PRIORITY_LIE_DOWN)
        return;
    uint32_t downId, upId;
    int down, up;
    LookupAnimation(AV_ROW_GOING_DOWN, &downId, &down);
    LookupAnimation(AV_ROW_GETTING_UP, &upId, &up);
    // Without both sequences the time cannot be split, so one timed row fills all of it.
    if (down < 0 || up < 0) {
        PlayRowTimed(AV_ROW_GETTING_UP, seconds);
        return;
    }
    float a = NaturalLength(down), b = NaturalLength(up);
    // Both parts shrink by the same factor when they do not fit. Lengths 1.5 and 2.5 in 2 seconds
    // give k = 0.5, so 0.75 and 1.25, with no time left for lying.
    if (a + b > seconds) {
        const float k = seconds / (a + b);
        a *= k;
        b *= k;
    }
    // A character already down keeps its animation; only the old trigger goes, so that it gets up
    // once, at the new time.
    if (m_animation == AV_ROW_GOING_DOWN || m_animation == AV_ROW_LYING)
        RemoveTriggers(AV_TRIGGER_GET_UP);
    else
        PlayAnimation(AV_ROW_GOING_DOWN, downId, down, a);
    // The start is set so that getting up ends with the time: 10 seconds and a length of 2.5 put
    // it at 7.5. That length travels in the trigger's integer argument as the raw bits of the
    // float.
    AddTrigger(seconds - b, AV_TRIGGER_GET_UP, std::bit_cast<int32_t>(b), 0);
}

// Does nothing unless the character is flagged as lying. If the model lacks the sequence, it goes
// to an idle row so that it does not stay down.
void AvChar::GetUp(float seconds) {
    if (!(m_animFlags & AV_ANIM_LYING) || Priority() > PRIORITY_LIE_DOWN)
        return;
    uint32_t seqId;
    int seqIndex;
    LookupAnimation(AV_ROW_GETTING_UP, &seqId, &seqIndex);
    if (seqIndex >= 0)
        PlayAnimation(AV_ROW_GETTING_UP, seqId, seqIndex, seconds);
    else
        PlayRow(ChooseIdle());
}

// ---------------------------------------------------------------------------
// The special status pose: a character made in status 0x1000 holds the pose
// its data's status sequence index names.

void AvChar::StartStatusPose() {
    // Set even when no sequence is found; ApplyStatus reads it when the pose ends and then goes
    // back to rest.
    m_viewFlags |= AV_CHAR_STATUS_POSE;
    // Counts from 1: index 1 is the first sequence, while 0 or a value past the table means none
    // and leaves the character idle.
    const unsigned index = m_dataVisible.statusSequence;
    const uint32_t sequence = index >= 1 && index <= AV_CHAR_STATUS_SEQUENCES ? s_statusSequences[index - 1] : SEQ_NONE;
    const int seqIndex = sequence != SEQ_NONE && m_model ? SeqFindIndex(m_model, sequence, 0) : -1;
    if (seqIndex >= 0)
        PlayAnimation(AV_ROW_EXPLICIT_LOOP, sequence, seqIndex, INF);
    else
        PlayIdle();
}
