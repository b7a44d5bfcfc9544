/*
 * Keeps a small contact book per connection and answers the requests that change it.
 * RoadFriendAnswer reads the request, finds the book through BookOf, which makes it on first use,
 * changes the entry and sends a notice with its new state, then a result under the request's
 * transaction id. A refusal sends only the result. The books are static state keyed by connection
 * pointer, and entries are found by 16-byte key or by exact name.
 */
#include "tools/standin/servers/sifriend.h"

#include <cstring>
#include <map>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_FRIEND_BY_KEY = 0x0C,
    C_ONLINE_STATUS = 0x0E,
    C_FRIEND_BY_NAME = 0x1A,
    C_FRIEND_ALIAS = 0x1B,
};
const uint32_t S_FRIEND_NOTICE = 0x0B;
const unsigned NAME_CHARS = 20;

struct Person {
    uint8_t key[16];
    std::wstring name;
    std::wstring alias;
    uint32_t category;
    uint32_t status;
};
struct Book {
    std::vector<Person> people;
    // Keys 1 to 3 belong to the starting people, so added ones begin at 4.
    uint8_t nextKey = 4;
    bool sent = false;
};
std::map<Conn*, Book> s_books;

Person Make(uint8_t index, const wchar_t name[], uint32_t category, uint32_t status) {
    // The index is the second key byte and bytes 4 to 15 are zero, so the index alone tells two
    // keys apart. The alias starts equal to the name.
    Person p = {{0xF0, index, 0x5E, 0xED}, name, name, category, status};
    return p;
}

Book& BookOf(Conn* conn) {
    auto it = s_books.find(conn);
    if (it == s_books.end()) {
        Book book;
        book.people = {Make(1, L"Mira Thorn", 1, 1), Make(2, L"Oswin Reed", 1, 0), Make(3, L"Grub Loud", 2, 0)};
        it = s_books.emplace(conn, book).first;
    }
    return it->second;
}

// The shift binds tighter than the or: status 1 in category 1 gives 0x101, an ignored offline
// person 0x200.
void Notice(Conn* conn, const Person& p) {
    Send(conn, MsgBuilder(S_FRIEND_NOTICE).V(p.status | p.category << 8).B(p.key, 16).S(p.name, NAME_CHARS)
                   .S(p.alias, NAME_CHARS));
}

bool IsOnlineName(const std::wstring& name) {
    for (const wchar_t* known : FRIEND_ONLINE_NAMES)
        if (name == known)
            return true;
    return false;
}

Person* ByName(Book& book, const std::wstring& name) {
    for (Person& p : book.people)
        if (p.name == name)
            return &p;
    return nullptr;
}

Person* ByKey(Book& book, const std::vector<uint8_t>& key) {
    for (Person& p : book.people)
        if (!memcmp(p.key, key.data(), 16))
            return &p;
    return nullptr;
}

void Remove(Conn* conn, Book& book, Person* p) {
    // The copy lets the notice say category 0 while the entry is still in place. p has to point
    // into book.people, since its offset is the erase position, and is invalid afterwards.
    Person gone = *p;
    gone.category = 0;
    Notice(conn, gone);
    book.people.erase(book.people.begin() + (p - book.people.data()));
}

}  // namespace

const wchar_t* const FRIEND_ONLINE_NAMES[2] = {L"Mira Thorn", L"Talia Moss"};

bool RoadFriendAnswer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader request(msg.memory);
    switch (msg.id) {
    case C_ONLINE_STATUS: {
        // The client says its status right after the handshake and again
        // entering the world: not a step of the road.
        (void)request.V();
        Book& book = BookOf(conn);
        if (!book.sent) {
            book.sent = true;
            for (const Person& p : book.people)
                Notice(conn, p);
        }
        return true;
    }
    case C_FRIEND_BY_NAME: {
        const uint32_t transId = request.V(), category = request.V();
        const std::wstring name = request.S(NAME_CHARS), alias = request.S(NAME_CHARS);
        Book& book = BookOf(conn);
        // Category 0 means removal only in a request by key; by name it is refused, as only 1 and
        // 2 are accepted.
        if (name.empty() || name.find(L"Nobody") != std::wstring::npos || category < 1 || category > 2) {
            step("friend refused " + Narrow(name));
            SendResult(conn, transId, FRIEND_ERROR_UNKNOWN);
            return true;
        }
        Person* p = ByName(book, name);
        if (p) {
            // A known name changes category only: the alias in the request is not used.
            step("friend move " + Narrow(name) + " " + std::to_string(category));
            p->category = category;
            Notice(conn, *p);
        } else {
            step("friend add " + Narrow(name) + " " + std::to_string(category));
            book.people.push_back(Make(book.nextKey++, name.c_str(), category, 0));
            book.people.back().alias = alias.empty() ? name : alias;
            Notice(conn, book.people.back());
            // The second notice follows only for category 1: Talia Moss goes out as 0x100 and then
            // 0x101, but when added as ignored stays at 0x200.
            if (category == 1 && IsOnlineName(name)) {
                book.people.back().status = 1;  // and comes online
                Notice(conn, book.people.back());
            }
        }
        SendResult(conn, transId, 0);
        return true;
    }
    case C_FRIEND_BY_KEY: {
        const uint32_t transId = request.V(), category = request.V();
        const std::vector<uint8_t> key = request.B(16);
        Book& book = BookOf(conn);
        Person* p = ByKey(book, key);
        if (!p || category > 2) {
            SendResult(conn, transId, FRIEND_ERROR_UNKNOWN);
            return true;
        }
        // Built before Remove, which leaves p dangling, so the name is still readable.
        step((category ? "friend move " : "friend remove ") + Narrow(p->name) +
             (category ? " " + std::to_string(category) : ""));
        if (!category) {
            Remove(conn, book, p);
        } else {
            p->category = category;
            Notice(conn, *p);
        }
        SendResult(conn, transId, 0);
        return true;
    }
    case C_FRIEND_ALIAS: {
        const uint32_t transId = request.V();
        const std::vector<uint8_t> key = request.B(16);
        const std::wstring alias = request.S(NAME_CHARS);
        Person* p = ByKey(BookOf(conn), key);
        if (!p || alias.empty()) {
            SendResult(conn, transId, FRIEND_ERROR_UNKNOWN);
            return true;
        }
        step("friend alias " + Narrow(alias));
        p->alias = alias;
        Notice(conn, *p);
        SendResult(conn, transId, 0);
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
