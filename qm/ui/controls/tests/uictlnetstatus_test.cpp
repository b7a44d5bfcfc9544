// The network status light's colour by latency and its tip's parts.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/text.h"
#include "qm/ui/controls/uictlnetstatus.h"

namespace {

TEST(UiNetStatus, LightByLatency) {
    EXPECT_EQ(UiNetStatusLight(0, 0), 3u);  // no round trip yet: no light
    EXPECT_EQ(UiNetStatusLight(249, 0), 0u);
    EXPECT_EQ(UiNetStatusLight(250, 100), 1u);
    EXPECT_EQ(UiNetStatusLight(749, 0), 1u);
    EXPECT_EQ(UiNetStatusLight(750, 0), 2u);
    EXPECT_EQ(UiNetStatusLight(0, 300), 0u);  // only the average: the current one is 0
}

std::wstring Numbers(unsigned id, std::initializer_list<unsigned> numbers) {
    TextParam params[4] = {};
    unsigned i = 0;
    for (unsigned n : numbers) {
        params[i] = {i + 1, n};
        ++i;
    }
    return TextEncodeParams(id, params);
}

std::wstring Joined(std::initializer_list<std::wstring> parts) {
    std::wstring text;
    for (const std::wstring& part : parts)
        text = text.empty() ? part : std::wstring(TextConcatCoded(TextConcatId(TextConcatId(text.c_str(), 2), 2),
                                                                  part.c_str()));
    return text;
}

TEST(UiNetStatus, TipPartsJoinedByBlankLines) {
    EXPECT_EQ(std::wstring(UiNetStatusTipText(60, 0, 0, nullptr, 0)), Numbers(47357, {60}));
    EXPECT_EQ(std::wstring(UiNetStatusTipText(60, 120, 90, nullptr, 0)),
              Joined({Numbers(47357, {60}), Numbers(47339, {120, 90})}));
    // Below 1,024,000 bytes in KB; from there in units of 1000 KB with one decimal.
    EXPECT_EQ(std::wstring(UiNetStatusTipText(30, 0, 0, nullptr, 1023999)),
              Joined({Numbers(47357, {30}), Numbers(47336, {999})}));
    EXPECT_EQ(std::wstring(UiNetStatusTipText(30, 0, 0, nullptr, 2048000)),
              Joined({Numbers(47357, {30}), Numbers(47337, {2, 0})}));
    NetAddress server = {};
    AddrFromString(&server, L"10.1.2.3", 6112);
    const TextParam literal[2] = {{7, 0, L"10.1.2.3"}, {}};
    EXPECT_EQ(std::wstring(UiNetStatusTipText(30, 0, 0, &server, 0)),
              Joined({Numbers(47357, {30}), std::wstring(TextEncodeParams(47338, literal))}));
}

}  // namespace
