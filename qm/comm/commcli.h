// Chat lines of the game. So far the client's own lines: coded text posted
// to the chat log on a channel, which the UI hears as COMM_MSG_LOCAL_TEXT.
// Game thread only.
#pragma once

#include <cstdint>

const unsigned COMM_TYPES = 15;  // chat channels 0..14

// The UI notification of a local chat line, and its record.
const unsigned COMM_MSG_LOCAL_TEXT = 0x1000007e;
struct CommCliTextMsg {
    uint32_t channel;
    const wchar_t* text;  // coded text
};

// A channel at or past COMM_TYPES, or text that is not valid coded text, is
// refused with a log line.
bool CommCliPostText(unsigned channel, const wchar_t codedText[]);
