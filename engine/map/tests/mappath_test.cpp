// Dependencies chunks: what is read, what is refused with which line.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/tests/logcapture.h"
#include "engine/map/mapdata.h"
#include "engine/map/tests/maptest.h"

namespace {

using maptest::Bytes;

// One chunk and its expected outcome. A null logged line means that the log is not checked for
// that case.
struct ReadCase {
    const char* what;
    Bytes data;
    bool ok;
    std::wstring names;  // with their terminators
    const wchar_t* logged;
};

TEST(MapPath, Read) {
    // The longest accepted name and the shortest refused one: 259 characters fill 260 with the
    // terminator.
    const std::wstring longest(259, L'n'), tooLong(260, L'n');
    Bytes trailing = maptest::Dependencies({L"a"}, 0x29939830, 1);
    trailing.insert(trailing.end(), {'b', 0, 'c'});  // no terminator: ignored
    // Expected names are built with an explicit length, since a plain literal would stop at its
    // first null: "a.atx" and "bc" with their terminators make 9 characters.
    const ReadCase cases[] = {
        {"two names", maptest::Dependencies({L"a.atx", L"bc"}, 0x29939830, 1), true, std::wstring(L"a.atx\0bc\0", 9), nullptr},
        {"old signature", maptest::Dependencies({L"x"}, 0x76981124, 1), true, std::wstring(L"x\0", 2), nullptr},
        {"no names", maptest::Dependencies({}, 0x29939830, 1), true, L"", nullptr},
        {"trailing bytes", trailing, true, std::wstring(L"a\0", 2), nullptr},
        {"259 characters", maptest::Dependencies({longest}, 0x29939830, 1), true, longest + L'\0', nullptr},
        {"260 characters", maptest::Dependencies({tooLong}, 0x29939830, 1), false, L"", L"MapPath: Invalid filename 'nnn"},
        {"empty name", maptest::Dependencies({L"a", L""}, 0x29939830, 1), false, L"", L"MapPath: Invalid filename ''"},
        {"short", {0x30, 0x98, 0x93, 0x29}, false, L"", L"MapPath: Invalid size"},
        {"signature", maptest::Dependencies({L"a"}, 0x12345678, 1), false, L"",
         L"MapPath: Invalid signature (expected 29939830, found 12345678)"},
        {"version", maptest::Dependencies({L"a"}, 0x29939830, 2), false, L"", L"MapPath: Invalid version (found 2, expected 1)"},
    };
    for (const ReadCase& c : cases) {
        CLogCapture log;
        TArray<wchar_t> names;
        // Reading appends behind what the array already holds. A refused chunk must add nothing,
        // even when an earlier name was good, as in the "empty name" case where "a" comes first.
        names.Add(L'q');  // kept either way
        EXPECT_EQ(MapPathRead((unsigned)c.data.size(), c.data.data(), &names), c.ok) << c.what;
        EXPECT_EQ(std::wstring(names.Ptr() + 1, names.Count() - 1), c.names) << c.what;
        EXPECT_EQ(names[0], L'q') << c.what;
        if (c.logged) {
            EXPECT_TRUE(log.Saw(c.logged)) << c.what;
        }
    }
}

TEST(MapPath, WriteReadsBack) {
    // The literal's own closing null follows the one after "second" and so forms the empty name
    // that ends the list.
    const wchar_t names[] = L"first.atx\0second\0";
    TArray<uint8_t> out;
    // A byte already in the output must stay in front, so the comparison below starts at the
    // second byte. The written chunk must match the helper's byte for byte, with signature
    // 29939830 and not the old one.
    out.Add(7);
    MapPathWrite(names, &out);
    const Bytes expected = maptest::Dependencies({L"first.atx", L"second"}, 0x29939830, 1);
    EXPECT_EQ(Bytes(out.Ptr() + 1, out.Term()), expected);
}

}  // namespace
