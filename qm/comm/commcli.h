// Chat lines of the game: the client's own lines posted to the chat log,
// typed lines sent to the game server (comm message 0x6a) and the server's
// chat lines raised to the UI. Game thread only.
#pragma once

#include <cstdint>

const unsigned COMM_TYPES = 15;  // chat channels 0..14
const unsigned COMM_TYPE_NOTICE = 7;  // shown on screen, never logged

// The UI notifications of chat lines, and their records.
const unsigned COMM_MSG_LOCAL_TEXT = 0x1000007e;
const unsigned COMM_MSG_LINE_CODED_SENDER = 0x1000007f;
const unsigned COMM_MSG_LINE_NAMED = 0x10000080;
const unsigned COMM_MSG_LINE_PLAYER = 0x10000081;
struct CommCliTextMsg {
    uint32_t channel;
    const wchar_t* text;  // coded text
};
struct CommCliSenderMsg {
    uint32_t channel;
    const wchar_t* text;    // coded message
    const wchar_t* sender;  // coded sender; may be null
    uint32_t speaker;       // the speaking agent, 0 none
    uint32_t noBubble;      // non-zero: the view shows no speech bubble
};
struct CommCliNamedMsg {
    uint32_t channel;
    const wchar_t* text;  // coded message
    const wchar_t* name;  // the sender's name, plain text
    const wchar_t* tag;   // the sender's guild tag, plain text, may be empty
};
struct CommCliPlayerMsg {
    uint32_t channel;
    const wchar_t* text;  // coded message
    uint32_t player;      // a player of the map
};

// A channel at or past COMM_TYPES, or text that is not valid coded text, is
// refused with a log line.
bool CommCliPostText(unsigned channel, const wchar_t codedText[]);

// --- the game connection (protocol 0): this client's message numbers for the
// server's lines until the servers' are known.
const unsigned COMM_C_CHAT = 0x6a;           // line (COMM_LINE_ROOM), target agent
const unsigned COMM_S_LINE_CODED = 0x1fa;    // comm type, coded message, coded sender
const unsigned COMM_S_LINE_NAMED = 0x1fb;    // comm type, coded message, name, tag
const unsigned COMM_S_LINE_PLAYER = 0x1fc;   // comm type, coded message, player
const unsigned COMM_LINE_CHARS = 138;        // a sent line, terminator excluded
const unsigned COMM_LINE_ROOM = 140;         // its field's room: an even count of characters
const unsigned COMM_MESSAGE_CHARS = 256;     // a received coded message's room, terminator included
const unsigned COMM_SENDER_CHARS = 64;       // a received coded sender's room
const unsigned COMM_NAME_CHARS = 32;         // a received name's room
const unsigned COMM_TAG_CHARS = 8;           // a received tag's room
const unsigned COMM_SENT_KEPT = 16;          // sent lines kept

// Adds the comm tables to protocol 0's channel, before its connections open.
void CommCliChannelRegister();

// Sends a typed line (cut to COMM_LINE_CHARS) with the target agent (0 none);
// dropped with a log line while there is no game connection. A copy is kept.
void CommCliSendChat(const wchar_t line[], uint32_t target);
// The sent lines kept, the newest at index 0 (null past the last).
const wchar_t* CommCliGetSent(unsigned index);
