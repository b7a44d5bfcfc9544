// Message and error boxes: a box is a child frame of the caller's frame,
// under a child id the caller chooses, holding a message dialog in game
// style. Confirming a message or error box notifies the parent with code 6
// and destroys the box. Error texts come from the result the network client
// reported: a table maps result codes to string ids, a few kinds add fields
// of the result, and the login library's sub-codes have a table of their own.
#pragma once

#include <cstdint>

#include "base/os/win32/exe/exeaddr.h"
#include "engine/frame/frame.h"

const unsigned UI_MSGBOX_NOTIFY_CONFIRMED = 6;
// The two-button box (code 104): 7 for button 5, 6 for button 2.
const unsigned UI_ERRORBOX_NOTIFY_ACCEPT = 7;

// Box styles.
const unsigned UI_MSGBOX_STYLE = 0xA0;
const unsigned UI_MSGBOX_NO_IMAGE = 0x1000;
const unsigned UI_MSGBOX_WIDE = 0x2000;

// What a failure reported: the result code and the fields some kinds use.
struct UiErrorRecord {
    uint32_t code;
    uint32_t subCode;        // kinds 55, 59, 60
    const wchar_t* name;     // null: none
    NetAddress address;      // all zero: none
    uint32_t flag;           // kind 29
    int16_t diag0;           // the login library's four diagnostic numbers (kind 14)
    uint16_t diag1;
    uint16_t diag2;
    int16_t diag3;
    uint32_t duration;       // kind 14
    uint32_t restrictionType;
    int32_t territory;
};

FrameId UiMsgBoxCreate(FrameId parent, unsigned childId, const wchar_t codedText[], bool noImage, bool wide);
FrameId UiErrorBoxCreate(FrameId parent, unsigned childId, unsigned kind, const UiErrorRecord* record);
FrameId UiErrorBoxCreateText(FrameId parent, unsigned childId, const wchar_t codedText[], unsigned code);
FrameId UiErrorBoxCreateType(FrameId parent, unsigned childId, unsigned code, const wchar_t name[]);
FrameId UiErrorBoxCreateCode(FrameId parent, unsigned childId, unsigned code);
FrameId UiReauthBoxCreate(FrameId parent, unsigned childId);

// Coded texts (scratch texts, valid until the next TextFreeScratch).
const wchar_t* UiErrorGetText(unsigned kind, const UiErrorRecord* record, unsigned* errorCode);
// With a name, a code's own text takes it as literal text in its first
// string parameter (where the text has one).
const wchar_t* UiErrorCodeText(unsigned code, const wchar_t name[] = nullptr);
const wchar_t* UiErrorDurationText(unsigned duration, unsigned type);
const wchar_t* UiErrorTerritoryText(int territory, const NetAddress* address, bool* addressShown);
const wchar_t* UiErrorPortalText(const UiErrorRecord* record, unsigned* errorCode);
const wchar_t* UiErrorAppendAddress(unsigned code, const NetAddress* address, const wchar_t text[]);
// An error box's text: string 1240 with the text as "%str1%" and the code in at
// least three digits as "%str2%".
const wchar_t* UiErrorWithCode(const wchar_t text[], unsigned code);
// The string of a login library sub-code; 0 when it has none.
unsigned UiErrorPortalSubCodeText(unsigned subCode);

int UiMsgBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiErrorChoiceBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiReauthBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2);
