// What the files of the view's notification table share: the notification
// as its row sees it, the records it reads, the chat sink and the view's
// statics these notifications keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qm/comm/commcli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmagentdialogue.h"
#include "qm/ui/game/gmviewnotify.h"

// A notification as a row's effect gets it, its payload checked against the row.
struct GmNote {
    FrameId view;
    unsigned id;
    uintptr_t value;   // the parameter of a value row (a record's first word)
    const void* data;  // the record of a record row
    unsigned bytes;    // the record's length
    void* answer;      // where a query answers
    uint32_t Word(unsigned i) const {
        uint32_t w;
        memcpy(&w, (const uint8_t*)data + 4 * i, sizeof(w));
        return w;
    }
    float Float(unsigned i) const {
        float f;
        memcpy(&f, (const uint8_t*)data + 4 * i, sizeof(f));
        return f;
    }
    template <typename T>
    const T& As() const {
        return *(const T*)data;
    }
};

// A notification refused: its log line says which and why.
void GmNoteDrop(const GmNote& note, const char* why);
// An agent id that can name a child (below 0x1000000, not 0); else the
// notification is dropped.
bool GmNoteAgentOk(const GmNote& note, uint32_t agent);
// Once per reason: the log says what a notification waits for.
void GmNoteMissing(const char* what);

const GmViewNotifyHooks& GmNoteHooks();
FrameProc GmNoteProc(unsigned window);
// The mission's client flags (0 while the mission records are not in the program).
uint32_t GmNoteMissionFlags();
const uint32_t GM_MISSION_FLAG_NO_BUBBLES = 0x40000;

// Chat lines: posted on the channel (the chat window reads them there) and
// logged while the chat window is not in the program.
void GmNotePostChat(unsigned channel, const wchar_t codedText[]);
// "Name: text" as the game's text 1643 says it (hero and NPC lines, channel 11).
void GmNotePostSpeech(const wchar_t codedName[], const wchar_t codedText[]);

// The records these notifications carry beyond plain words.
using GmNoteChatLine = CommCliSenderMsg;    // 0x1000007f
using GmNotePlayerLine = CommCliPlayerMsg;  // 0x10000081
using GmNoteNpcLine = GmAgentDialogueNote;  // 0x1000000c
using GmNotePartyError = PartyCliRequestFailed;  // 0x10000117
struct GmNoteWordsText {  // 0x100000a4, 0x10000138 {w0, w1, text}
    uint32_t w0;
    uint32_t w1;
    const wchar_t* text;
};
struct GmNoteWordPointer {  // 0x10000030, 0x1000011c {w0, pointer}
    uint32_t w0;
    const uint32_t* pointer;
};
struct GmNoteStatusChange {  // 0x10000089, 0x100000d8 {record, w1, new status}
    const void* record;
    uint32_t w1;
    uint32_t status;
};
// A friend's status change made a person notification (gmviewnotifyfriend.cpp).
void GmNoteFriendStatus(const GmNoteStatusChange& change);

// Screen effects, camera shakes and the death tint (gmviewnotifyfx.cpp).
void GmNoteScreenEffect(const GmNote& note);
void GmNoteShakeFromAgent(const GmNote& note);
void GmNoteShakeFromPoint(const GmNote& note);
void GmNoteDied(const GmNote& note);
void GmNoteResurrected(const GmNote& note);
// One row of the screen effects (0..8) at strength t.
void GmViewScreenEffectRow(unsigned row, float t);
const unsigned GMVIEW_SCREEN_EFFECT_ROWS = 9;

// The party's players and heroes (gmviewnotifyparty.cpp).
void GmNotePartyChanged(const GmNote& note);
void GmNotePartyMemberAdded(const GmNote& note);
void GmNotePartyRedirect(const GmNote& note);  // gmviewnotifyredirect.cpp
void GmNoteCharCreated(const GmNote& note);
