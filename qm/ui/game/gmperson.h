// Person notifications: the status changes of friends and guild members the
// game view reports, each held for two seconds so that reports about one
// character (by type, letter case aside) within that time merge into one.
// A notification that falls due shows nothing; the log says it fell due.
// Game thread only.
#pragma once

const unsigned PERSON_NOTIFICATION_TYPES = 2;  // 0 came online, 1 went offline
const float PERSON_SECONDS_UNTIL_DISPATCH = 2.0f;

void PersonCreate();
void PersonDestroy();
void PersonReset();
void PersonNotifyFriend(const wchar_t friendName[], const wchar_t characterName[]);
void PersonNotifyFriendAlt(const wchar_t friendName[], const wchar_t characterName[]);
void PersonNotifyGuildMember(const wchar_t guildMemberName[], const wchar_t characterName[]);
void PersonNotifyGuildMemberAlt(const wchar_t guildMemberName[], const wchar_t characterName[]);
void PersonUpdate(float elapsedSeconds);

// What is pending, for the tests.
struct PersonPending {
    unsigned type;
    float secondsUntilDispatch;
    const wchar_t* characterName;
    const wchar_t* friendName;       // empty when none came
    const wchar_t* guildMemberName;  // empty when none came
};
unsigned PersonGetCount();
PersonPending PersonGet(unsigned index);
