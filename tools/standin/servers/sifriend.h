// The stand-in authentication server's friends list: each connection's
// book of friends and ignored players, sent as notices once the client
// first says its online status (right after the handshake), and changed by the client's requests
// (add or move by name, move or remove by key, rename). A notice's value
// carries the status in bits 0-7 and the category in bits 8-15 (0: the
// entry is gone).
// The people the stand-in knows: "Mira Thorn" (a friend, online), "Oswin
// Reed" (a friend, offline), "Grub Loud" (ignored). A friend added by a name
// in FRIEND_ONLINE_NAMES is sent offline first and then comes online; a name
// with the word "Nobody" is refused with FRIEND_ERROR_UNKNOWN.
#pragma once

#include <cstdint>
#include <string>
#include <functional>

#include "tools/standin/siserver.h"

namespace standin {

const uint32_t FRIEND_ERROR_UNKNOWN = 12;
extern const wchar_t* const FRIEND_ONLINE_NAMES[2];

// Answers a friend request; false when the message is none.
bool RoadFriendAnswer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

}  // namespace standin
