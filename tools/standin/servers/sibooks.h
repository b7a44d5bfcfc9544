// The stand-in game server's side of the books, in a table of its own: when a
// test asks, the player's backpack gets five books, a book whose page mask
// names more pages than it has, and a loose page (the item channel's
// messages, with each item's value, book and page mask in 0x2d0); using a
// book (0x6b) opens it (0x2d1), a page applied to its book (0x6c) goes into
// it, and a page taken out (0x6d) comes back as an item in the backpack; each
// answered with the item channel's messages. See qm/item/cli/itemclibook.h
// for the client's side. When a test asks, the credits of chapter 2 are due
// (0x2d3, the mission client's message).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// The books' items and the loose page (tools/contentgen/bookart.py names the
// books and their pages' item values).
const uint32_t BOOK_JOURNAL = 0x7301, BOOK_NOTICE = 0x7302, BOOK_LONG = 0x7303, BOOK_BROKEN = 0x7304;
const uint32_t BOOK_LOOSE_PAGE = 0x7305, BOOK_ALBUM = 0x7306, BOOK_ALBUM_PAGE = 0x7307;
const uint32_t BOOK_CIPHER = 0x7308, BOOK_CIPHER_PAGE = 0x7309;  // the opening book, empty, and its first page
const uint32_t BOOK_JOURNAL_MASK = 0x5;  // pages 1 and 3; the loose page is page 2
const unsigned BOOK_FIRST_SLOT = 10;     // the backpack's slots from here are the books'
const uint32_t BOOK_CREDITS_CHAPTER = 2;

void BookClientDefs(Defs* defs);
void BookServerDefs(Defs* defs);

class BookShelf {
public:
    BookShelf();
    void Ask() { m_asked = true; }
    void AskCredits() { m_credits = true; }
    void Send(Conn* conn, const std::function<void(const std::string&)>& step);
    // Answers a book request of the client; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    struct Item {
        uint32_t id, icon, slot;
        uint32_t value, book, mask;  // book 33: a page
        const wchar_t* name;
    };
    Item* Find(uint32_t id);
    void SendItem(Conn* conn, const Item& item) const;
    uint32_t FreeSlot() const;

    std::vector<Item> m_items;
    bool m_asked = false, m_sent = false, m_credits = false;
    uint32_t m_nextId = 0x7310;
};

}  // namespace standin
