// Person notifications in the order they came; each falls due two seconds
// after its first report.
#include "qm/ui/game/gmperson.h"

#include <iterator>
#include <list>
#include <string>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace Person {

// Holds reports in a list and merges a repeat into the entry that already waits for the same type
// and character. The four notify calls go through FindOrCreate and fill in the friend's or the
// guild member's name, so one entry can carry both. PersonUpdate counts the entries down, then
// logs and erases those whose time is up. PersonCreate has to come before the other calls, and
// after PersonDestroy it is needed again.
struct Notification {
    unsigned type;
    float secondsUntilDispatch;
    std::wstring characterName;
    std::wstring friendName;
    std::wstring guildMemberName;
};
struct Context {
    std::list<Notification> pending;
};
Context* s_context = nullptr;

// A found entry keeps its running countdown: a repeat with 0.5 seconds left does not put the entry
// off. The reference points into a list node, so it holds until that entry is erased.
Notification& FindOrCreate(unsigned type, const wchar_t characterName[]) {
    ASSERT_TEXT(s_context, "Person::s_context");
    ASSERT_TEXT(type < PERSON_NOTIFICATION_TYPES, "type < NOTIFICATION_TYPES");
    ASSERT_TEXT(characterName && characterName[0], "characterName");
    for (Notification& n : s_context->pending)
        if (n.type == type && !StrCmpI(n.characterName.c_str(), characterName))
            return n;
    s_context->pending.push_back({type, PERSON_SECONDS_UNTIL_DISPATCH, characterName, L"", L""});
    return s_context->pending.back();
}

}  // namespace Person

void PersonCreate() {
    ASSERT_TEXT(!Person::s_context, "!Person::s_context");
    Person::s_context = new Person::Context;
}

void PersonDestroy() {
    ASSERT_TEXT(Person::s_context, "Person::s_context");
    delete Person::s_context;
    Person::s_context = nullptr;
}

// Drops what is pending without logging it; the context stays ready for new reports.
void PersonReset() {
    ASSERT_TEXT(Person::s_context, "Person::s_context");
    Person::s_context->pending.clear();
}

void PersonNotifyFriend(const wchar_t friendName[], const wchar_t characterName[]) {
    ASSERT_TEXT(friendName, "friendName");
    // A second report for the same entry replaces the name, so the latest one counts.
    Person::FindOrCreate(0, characterName).friendName = friendName;
}

void PersonNotifyFriendAlt(const wchar_t friendName[], const wchar_t characterName[]) {
    ASSERT_TEXT(friendName, "friendName");
    Person::FindOrCreate(1, characterName).friendName = friendName;
}

void PersonNotifyGuildMember(const wchar_t guildMemberName[], const wchar_t characterName[]) {
    ASSERT_TEXT(guildMemberName, "guildMemberName");
    Person::FindOrCreate(0, characterName).guildMemberName = guildMemberName;
}

void PersonNotifyGuildMemberAlt(const wchar_t guildMemberName[], const wchar_t characterName[]) {
    ASSERT_TEXT(guildMemberName, "guildMemberName");
    Person::FindOrCreate(1, characterName).guildMemberName = guildMemberName;
}

void PersonUpdate(float elapsedSeconds) {
    ASSERT_TEXT(Person::s_context, "Person::s_context");
    auto& pending = Person::s_context->pending;
    for (auto it = pending.begin(); it != pending.end();) {
        it->secondsUntilDispatch -= elapsedSeconds;
        // Zero counts as due: with steps of 0.5 an entry of 2 seconds goes on the fourth call, and
        // one long step can release several entries.
        if (it->secondsUntilDispatch > 0) {
            ++it;
            continue;
        }
        LogPrintf(LOG_INFO, "Person: a notification of type %u falls due (friend %u, guild member %u)", it->type,
                  (unsigned)!it->friendName.empty(), (unsigned)!it->guildMemberName.empty());
        // Erasing yields the next entry, so the iterator must not be advanced as well.
        it = pending.erase(it);
    }
}

unsigned PersonGetCount() {
    ASSERT_TEXT(Person::s_context, "Person::s_context");
    return (unsigned)Person::s_context->pending.size();
}

PersonPending PersonGet(unsigned index) {
    ASSERT_TEXT(index < PersonGetCount(), "index < count");
    auto it = Person::s_context->pending.begin();
    std::advance(it, index);
    // The strings still belong to the entry, so the pointers hold only until it is erased or its
    // names change.
    return {it->type, it->secondsUntilDispatch, it->characterName.c_str(), it->friendName.c_str(),
            it->guildMemberName.c_str()};
}
