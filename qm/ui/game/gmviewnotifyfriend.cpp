// A friend coming online or going offline becomes a person notification.
// The change carries the entry as it now stands and its old status.
#include "qm/friend/friend.h"
#include "qm/ui/game/gmperson.h"
#include "qm/ui/game/gmviewnotifyint.h"

void GmNoteFriendStatus(const GmNoteStatusChange& change) {
    const FriendEntry& entry = *(const FriendEntry*)change.record;
    if (entry.category != FRIEND_CATEGORY_FRIEND || !entry.characterName[0])
        return;
    const uint32_t was = change.w1;
    if (change.status == 0 && was != 0)
        PersonNotifyFriendAlt(entry.alias, entry.characterName);
    else if (FriendIsOnline(change.status) && was == 0)
        PersonNotifyFriend(entry.alias, entry.characterName);
}
