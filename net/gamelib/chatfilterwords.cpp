// The built-in list of words chat may not show, in folded form, with the
// action per filter level (1 strictest words only ... 3 everything listed).
#include <iterator>

#include "net/gamelib/chatfilter.h"

namespace {

const uint8_t N = CHAT_FILTER_NONE;
const uint8_t E = CHAT_FILTER_END;
const uint8_t S = CHAT_FILTER_END_SPACED;
const uint8_t W = CHAT_FILTER_END_WORD_START;
const uint8_t H = CHAT_FILTER_END_WHOLE_WORD;

const ChatFilterWord s_words[] = {
    {L"fuck", {S, S, S}},
    {L"shit", {E, S, S}},
    {L"cunt", {S, S, S}},
    {L"bitch", {E, E, S}},
    {L"bastard", {E, E, E}},
    {L"asshole", {E, E, E}},
    {L"dick", {H, H, W}},
    {L"cock", {H, H, W}},
    {L"piss", {N, W, W}},
    {L"crap", {N, H, W}},
    {L"damn", {N, N, W}},
    {L"hell", {N, N, H}},
    {L"slut", {E, E, E}},
    {L"whore", {E, E, E}},
    {L"wanker", {E, E, E}},
    {L"twat", {H, H, W}},
    {L"\u304f\u305d", {N, W, W}},  // kuso
    {L"\u3070\u304b", {N, N, H}},  // baka
};

}  // namespace

const ChatFilterWord* ChatFilterGetWords(unsigned* count) {
    *count = (unsigned)std::size(s_words);
    return s_words;
}
