// The book viewer: the window over the game view that shows a book item in
// the presentation its book record names, the context of the open book that
// every piece reads, the page queries and the presentations. The
// presentations report the player's wishes upward as notifications, which
// the window turns into item requests; the view follows the inventory's
// notifications. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/const/constbook.h"
#include "qm/item/cli/itemcli.h"

// The window (the game view's child 10): message 70 {item, voice file}
// opens the book, or closes the viewer when that item is open already.
int GmBookProc(const FrameMsgHdr* hdr, void* p1, void* p2);

const unsigned PAGE_INDEX_TOC = 0;  // the table of contents; page n is page record n-1

// The open book, one while the window exists.
struct BkContext {
    ItemId item;  // 0 none
    unsigned book;  // ITEM_BOOKS none
    uint32_t flags;
    uint32_t iconFile;
    uint32_t textId;
    unsigned bookType;  // CONST_BOOK_TYPES none
    unsigned pageCount;  // page records + 1
    uint32_t pageMask;
};
void BkContextCreate();  // one at a time (asserted)
void BkContextDestroy();
BkContext* BkContextGet();  // asserted while none
bool BkContextExists();

// What a presentation shows of a page.
struct BkPageInfo {
    unsigned page;
    ItemId pageItem;  // the first inventory item that is this page, 0 none
    bool present;     // page 0 always
    const wchar_t* texts[CONST_PAGE_TEXTS];  // present title, absent title, body, fourth
    const ConstBookPage* def;  // null for page 0
};
// The page queries of the open book.
unsigned BkPageCount();
ItemId BkPageItem(unsigned page);
int BkPageOfItem(ItemId item);  // -1 when the item is no page of the book
void BkGetPageInfo(unsigned page, BkPageInfo* info);
const wchar_t* BkPageTitle(const BkPageInfo& info);  // null when none
const wchar_t* BkBookName();

// The presentations' messages and notifications.
enum : unsigned {
    BK_MSG_OPEN = 70,
    BK_MSG_REOPEN = 71,
    BK_MSG_REFRESH = 72,
};
enum : unsigned {
    BK_NOTIFY_CLOSE = 6,
    BK_NOTIFY_USE = 7,
    BK_NOTIFY_TAKE_OUT = 8,  // param: the page
    BK_NOTIFY_INSERT = 9,    // param: the page
};
int BkBookProc(const FrameMsgHdr* hdr, void* p1, void* p2);    // 0: the page-turning book
int BkOpeningProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // 1: the opening book
int BkGridProc(const FrameMsgHdr* hdr, void* p1, void* p2);    // 2: the page collection
int BkSingleProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // 3: the single text page

// The book art of the open book type, loaded when a presentation is made.
const unsigned ART_FILES = 11;
enum : unsigned {
    BK_ART_OPENING_PAGE = 0,  // the opening book's page (type 1)
    BK_ART_SPINE = 1,
    BK_ART_CIPHER = 2,  // behind the opening book's page icon
    BK_ART_LEFT = 3,
    BK_ART_LEFT_BLANK = 4,
    BK_ART_EMBLEM = 5,
    BK_ART_RIGHT = 6,
    BK_ART_PARCHMENT = 7,
    BK_ART_CORNER = 10,
};
void BkArtCreate(unsigned bookType);
void BkArtRelease();
uint32_t BkArtFileId(unsigned file);
FrameVec2 BkArtSize(unsigned file);
// An image child drawing part of an art file (extent in texels from its origin).
FrameId BkArtImage(FrameId parent, unsigned code, unsigned file, FrameVec2 extent);
void BkArtSetImage(FrameId image, unsigned file, FrameVec2 extent);  // another art file on it
// The book's close and contents buttons (notify CTL_BTN_NOTIFY_CLICKED).
FrameId BkButton(FrameId parent, unsigned code, bool close);
