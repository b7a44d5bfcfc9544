// The select screen's dialogs and its purchase banner. Each dialog is
// created as a child of the screen with a pushed game dialog class; its
// create parameter points at a UiCharNameRef for the character it is about.
// Dialogs report 6 (done) or 7 (cancelled, 0) and then destroy themselves.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"

struct UiCharNameRef {
    const wchar_t* name;  // must not be null
    unsigned question;    // the delete dialog's question text with the name; 0 its own
};

// --- delete: the player types the character's name before "Delete" is
// usable. Notification 6: the name (const wchar_t*). With a question of
// its own it confirms any name typed in (a mercenary's release).
int UiCharDeleteDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    UI_CHAR_DELETE_CHILD_TEXT = 0,
    UI_CHAR_DELETE_CHILD_EDIT = 1,
    UI_CHAR_DELETE_CHILD_DELETE = 2,
    UI_CHAR_DELETE_CHILD_CANCEL = 3,
};
// Whether the typed text, normalised as a character name, is the name.
bool UiCharNameConfirms(const wchar_t typed[], const wchar_t name[]);

// Notification 6 of both rename dialogs: the names, old then new.
struct UiCharRenamed {
    wchar_t oldName[20];
    wchar_t newName[20];
};

// --- rename required: a character the services marked must get a new name
// before it plays; the dialog sends the rename itself.
int UiCharRenameDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    UI_CHAR_RENAME_CHILD_CANCEL = 0,
    UI_CHAR_RENAME_CHILD_CONFIRM = 1,
    UI_CHAR_RENAME_CHILD_WAIT = 2,
    UI_CHAR_RENAME_CHILD_ERROR = 3,
    UI_CHAR_RENAME_CHILD_NAME = 4,
    UI_CHAR_RENAME_CHILD_TEXT = 5,
};

// --- paid rename: spends one of the account's rename credits; the player
// types the old name to confirm, picks a new one and confirms once more.
int UiCharPaidRenameDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    UI_CHAR_PAID_CHILD_CANCEL = 0,
    UI_CHAR_PAID_CHILD_CONFIRM = 1,
    UI_CHAR_PAID_CHILD_WAIT = 2,
    UI_CHAR_PAID_CHILD_ERROR = 3,
    UI_CHAR_PAID_CHILD_OLD_NAME = 4,
    UI_CHAR_PAID_CHILD_NEW_NAME = 5,
    UI_CHAR_PAID_CHILD_SUMMARY = 6,
    UI_CHAR_PAID_CHILD_OLD_LABEL = 7,
    UI_CHAR_PAID_CHILD_NEW_LABEL = 8,
    UI_CHAR_PAID_CHILD_CREDITS_MARK = 9,
    UI_CHAR_PAID_CHILD_CREDITS = 10,
    UI_CHAR_PAID_CHILD_MATCH_MARK = 11,
    UI_CHAR_PAID_CHILD_MATCH = 12,
    UI_CHAR_PAID_CHILD_CONFIRM_BOX = 13,
};
// The credits left: bought minus used, never below 0.
unsigned UiCharRenameCredits(unsigned bought, unsigned used);
// The logged-in account's: the renames it bought (account list type 89) less
// those it used (the login's last value).
unsigned UiCharAccountRenameCredits();

// --- the purchase banner: an offer of the maker's store; a click on it
// notifies 6 and the screen opens the store's page.
int UiCharPurchaseProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned UI_CHAR_PURCHASE_MSG_OFFER = 70;  // p1: the offer's flags
enum : unsigned {
    UI_CHAR_PURCHASE_CHILD_BUTTON = 0,
    UI_CHAR_PURCHASE_CHILD_LINE_1 = 1,
    UI_CHAR_PURCHASE_CHILD_LINE_2 = 2,
};
const unsigned UI_CHAR_PURCHASE_NOTIFY_CLICKED = 6;
// The banner's lines for an offer kind and its flags (-1: the offer has not
// come yet): the coded texts of the two lines.
struct UiCharOfferTexts {
    unsigned line1, line2;
};
UiCharOfferTexts UiCharOfferText(unsigned offerKind, uint32_t offerFlags);
