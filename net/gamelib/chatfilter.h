// The chat filter's word tree: nodes of one folded character each, children
// consecutive and sorted, one action per filter level.
#pragma once

#include <cstdint>

enum : uint8_t {
    CHAT_FILTER_NONE = 0,
    CHAT_FILTER_END = 1,              // a word may end here
    CHAT_FILTER_END_SPACED = 2,       // ... even when spread out by spaces
    CHAT_FILTER_END_WORD_START = 3,   // as END, for a match that began a word
    CHAT_FILTER_END_WHOLE_WORD = 4,   // as END_WORD_START, and ending a word
};

const unsigned CHAT_FILTER_LEVELS = 3;
const unsigned CHAT_FILTER_MAX_DEPTH = 16;

struct ChatFilterNode {
    uint16_t character;
    uint16_t firstChild;
    uint16_t childCount;
    uint8_t action[CHAT_FILTER_LEVELS];
    uint8_t zero;
};
static_assert(sizeof(ChatFilterNode) == 10);

struct ChatFilterWord {
    const wchar_t* word;  // folded form
    uint8_t action[CHAT_FILTER_LEVELS];
};

// The built-in list.
const ChatFilterWord* ChatFilterGetWords(unsigned* count);
