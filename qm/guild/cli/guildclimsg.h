// The guild channel's message ids and text rooms, shared with the stand-in
// game server. The requests' ids are the guild service's; the server's are
// this project's own, 0x2c0 up.
#pragma once

#include <cstdint>

enum : uint32_t {
    GUILD_C_BA = 0xba,  // transaction, member name (GUILD_C_MEMBER_ROOM)
    GUILD_C_BB = 0xbb,  // transaction, member name
    GUILD_C_BC = 0xbc,  // transaction, mode, name (GUILD_C_NAME_ROOM)
    GUILD_C_BD = 0xbd,  // transaction, kind, guild key (four words)
    GUILD_C_BE = 0xbe,  // transaction, kind, guild key
    GUILD_C_BF = 0xbf,  // transaction, member name
    GUILD_C_C0 = 0xc0,  // transaction, guild id
    GUILD_C_C1 = 0xc1,  // transaction, member name
    GUILD_C_C2 = 0xc2,  // transaction
    GUILD_C_C3 = 0xc3,  // transaction
    GUILD_C_C4 = 0xc4,  // transaction, member name
    GUILD_C_C5 = 0xc5,  // transaction, text (GUILD_C_TEXT_ROOM)
    GUILD_C_C6 = 0xc6,  // transaction, mode, name (GUILD_C_NAME_ROOM)

    // guild id, status, flags, alliance kind, A, B, C, territory, side, points, name, tag, cape (seven words)
    GUILD_S_GUILD = 0x2c0,
    GUILD_S_PLAYER = 0x2c1,         // guild id, rank, own name; the guild data is complete
    GUILD_S_MEMBER = 0x2c2,         // id, rank, status, minutes offline, date, name, displayed, third, note
    GUILD_S_MEMBER_REMOVE = 0x2c3,  // id
    GUILD_S_TRANSACTION = 0x2c4,    // transaction, code
    GUILD_S_MOTD = 0x2c5,           // text, author
    GUILD_S_HISTORY = 0x2c6,        // date, coded text
    GUILD_S_LEFT = 0x2c7,
    // kind, minutes elapsed, date, guild key (four words), guild name, tag, inviter (GUILD_S_NAME_ROOM)
    GUILD_S_INVITE = 0x2c8,
    GUILD_S_INVITE_REMOVE = 0x2c9,  // kind, guild key
    GUILD_S_ALLIANCE = 0x2ca,         // guild id, kind, date, guild key (four words)
    GUILD_S_ALLIANCE_REMOVE = 0x2cb,  // guild id
};
// Rooms in characters, terminator included.
const unsigned GUILD_C_MEMBER_ROOM = 20;
const unsigned GUILD_C_NAME_ROOM = 32;
const unsigned GUILD_C_TEXT_ROOM = 256;
const unsigned GUILD_S_NAME_ROOM = 32;
const unsigned GUILD_S_TAG_ROOM = 6;  // rooms come in whole words
const unsigned GUILD_S_MEMBER_ROOM = 20;
const unsigned GUILD_S_NOTE_ROOM = 64;
const unsigned GUILD_S_TEXT_ROOM = 256;
