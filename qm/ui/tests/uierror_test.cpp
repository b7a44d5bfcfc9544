// The texts of error boxes, compared with coded texts built here from the
// string ids and parameters each case names.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/text.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uimsgbox.h"

namespace {

using UiErrorTest = UiTest;

// Copies the text, so a result does not depend on how long the returned pointer stays valid. A
// null pointer, which std::wstring must not be given, becomes a readable text that fails the
// comparison.
std::wstring Coded(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring(L"(null)");
}
std::wstring Id(unsigned id) {
    return Coded(TextEncodeId(id));
}
// Puts one coded text inside another. The inner text is passed as a segment, that is, as something
// already coded, in contrast to Literal; the empty parameter ends the list.
std::wstring Nested(unsigned id, const std::wstring& inner) {
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, inner.c_str()}, {}};
    return Coded(TextEncodeParams(id, params));
}
// For names and addresses: the text is a plain string parameter and is not taken as coded text.
std::wstring Literal(unsigned id, const wchar_t* text) {
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, text}, {}};
    return Coded(TextEncodeParams(id, params));
}
std::wstring Number(unsigned id, unsigned n) {
    const TextParam params[] = {{TEXT_PARAM_NUM1, n, nullptr}, {}};
    return Coded(TextEncodeParams(id, params));
}
// First makes the address a coded text through string 8, then joins it to the message with string
// 1241. The parameters hold bare pointers, so the literal has to stay alive until the encoding is
// done.
std::wstring WithAddress(const std::wstring& text, const wchar_t* address) {
    const std::wstring literal = Literal(8, address);
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, text.c_str()}, {TEXT_PARAM_SEGMENT1 + 1, 0, literal.c_str()},
                                {}};
    return Coded(TextEncodeParams(1241, params));
}

NetAddress Address(const wchar_t text[]) {
    NetAddress address = {};
    AddrFromString(&address, text, 6112);
    return address;
}

TEST_F(UiErrorTest, CodeTable) {
    // Several codes may share a string, as 3 and 241 do. Code 0 and the unknown 999 both fall back
    // to 1272.
    const struct {
        unsigned code;
        unsigned id;
    } cases[] = {{3, 1262}, {241, 1262}, {5, 1258}, {58, 1253}, {104, 1246}, {186, 47358}, {247, 99707},
                 {0, 1272},  {999, 1272}};
    for (const auto& c : cases)
        EXPECT_EQ(Coded(UiErrorCodeText(c.code)), Id(c.id)) << c.code;
    // These two codes have a string with a second string set into it, so one id does not describe
    // them.
    EXPECT_EQ(Coded(UiErrorCodeText(128)), Nested(81872, Id(81862)));
    EXPECT_EQ(Coded(UiErrorCodeText(167)), Nested(31413, Id(31412)));
    // A name goes into the code's own text as literal text; texts with a
    // nested text and the unknown code's keep their form.
    EXPECT_EQ(Coded(UiErrorCodeText(43, L"Taken Name")), Literal(1267, L"Taken Name"));
    // Markup in a name must arrive as typed characters, through the same literal parameter as any
    // other name.
    EXPECT_EQ(Coded(UiErrorCodeText(43, L"<b>Bold</b>")), Literal(1267, L"<b>Bold</b>"));
    EXPECT_EQ(Coded(UiErrorCodeText(128, L"Taken Name")), Nested(81872, Id(81862)));
    EXPECT_EQ(Coded(UiErrorCodeText(999, L"Taken Name")), Id(1272));
}

TEST_F(UiErrorTest, DurationByTypeAndLength) {
    // A duration of 0 has a string of its own and shows no number.
    EXPECT_EQ(Coded(UiErrorDurationText(0, 7)), Id(1271));
    EXPECT_EQ(Coded(UiErrorDurationText(61, 7)), Number(1316, 2));   // (61 + 59) / 60 hours
    // Minutes are rounded up to hours, (1 + 59) / 60 = 1, so a single minute does not show as 0.
    EXPECT_EQ(Coded(UiErrorDurationText(1, 1)), Number(1319, 1));
    EXPECT_EQ(Coded(UiErrorDurationText(600000, 7)), Id(1307));     // past 8759 hours: no number
    // (600000 + 59) / 60 is 10000 hours, past the limit for showing a number; which text replaces
    // it depends on the restriction type.
    EXPECT_EQ(Coded(UiErrorDurationText(600000, 99)), Id(1310));
    // A full hour stays one hour: (60 + 59) / 60 = 1 in whole numbers.
    EXPECT_EQ(Coded(UiErrorDurationText(60, 99)), Number(1323, 1));
}

TEST_F(UiErrorTest, LoginResultWithDurationDiagnosticsAndAddress) {
    UiErrorRecord record = {};
    record.code = 45;
    record.duration = 61;
    record.restrictionType = 7;
    unsigned code = 0;
    // The duration text takes the place of the code's own. The zeroed record has no diagnostics
    // and no address, so nothing is added to it.
    EXPECT_EQ(Coded(UiErrorGetText(14, &record, &code)), Number(1316, 2));
    EXPECT_EQ(code, 45u);

    // Clears the duration and the restriction type of the first case, which would otherwise remain
    // in the record.
    record = {};
    record.code = 3;
    // A negative value shows that the diagnostics are printed as signed numbers.
    record.diag0 = -1;
    record.diag1 = 2;
    record.diag2 = 3;
    record.diag3 = 4;
    record.address = Address(L"10.1.2.3:6112");
    const std::wstring suffix = Literal(8, L"\n\n[-1:2:3:4]");
    // The order matters for the comparison: the diagnostics are joined to the message first, and
    // the address is then wrapped around both.
    const std::wstring text = Coded(TextConcatCoded(Id(1262).c_str(), suffix.c_str()));
    EXPECT_EQ(Coded(UiErrorGetText(14, &record, &code)), WithAddress(text, L"10.1.2.3:6112"));
}

TEST_F(UiErrorTest, LoginLibrarySubCodes) {
    UiErrorRecord record = {};
    record.code = 175;
    record.subCode = 1090;
    unsigned code = 0;
    EXPECT_EQ(Coded(UiErrorGetText(59, &record, &code)), Id(39377));
    // The reported code joins both numbers: 175 * 10000 + 1090 = 1751090. The sub-code takes part
    // even when it has no text, as the next case shows.
    EXPECT_EQ(code, 1751090u);
    record.subCode = 1034;  // no row: the code's own text
    EXPECT_EQ(Coded(UiErrorGetText(59, &record, &code)), Id(1272));
    EXPECT_EQ(code, 1751034u);
    // Ranges map one to one; a lone sub-code shares its string.
    EXPECT_EQ(UiErrorPortalSubCodeText(1001), 39379u);
    // Inside a range the string moves along with the sub-code: 1008 lies 7 above 1001, and 39379 +
    // 7 = 39386.
    EXPECT_EQ(UiErrorPortalSubCodeText(1008), 39386u);
    EXPECT_EQ(UiErrorPortalSubCodeText(1131), 38529u);
    EXPECT_EQ(UiErrorPortalSubCodeText(1346), 81472u);
    // 0 means that there is no string for the sub-code, the case in which the text falls back to
    // the main code.
    EXPECT_EQ(UiErrorPortalSubCodeText(1127), 0u);
}

TEST_F(UiErrorTest, KindsWithNamesAndFlags) {
    // One record is reused for three kinds. The name stays set throughout, yet the last kind shows
    // none and lets the flag choose between two strings.
    UiErrorRecord record = {};
    record.name = L"Ayla";
    unsigned code = 0;
    record.code = 22;
    EXPECT_EQ(Coded(UiErrorGetText(16, &record, &code)), Literal(1270, L"Ayla"));
    record.code = 29;
    EXPECT_EQ(Coded(UiErrorGetText(37, &record, &code)), Literal(1274, L"Ayla"));
    record.code = 19;
    record.flag = 1;
    EXPECT_EQ(Coded(UiErrorGetText(29, &record, &code)), Id(1290));
    record.flag = 0;
    EXPECT_EQ(Coded(UiErrorGetText(29, &record, &code)), Id(1289));
}

// Global because the hook below captures nothing and can reach the address only this way; changing
// it changes what the hook returns next.
NetAddress g_reconnect;
TEST_F(UiErrorTest, LostConnectionShowsTheReconnectAddressToo) {
    UiHooks hooks = UiTestHooks();
    hooks.missionGetReconnectAddress = [](NetAddress* out) {
        *out = g_reconnect;
        return true;
    };
    UiSetHooks(&hooks);
    g_reconnect = Address(L"10.9.9.9:6112");
    UiErrorRecord record = {};
    record.code = 7;
    record.address = Address(L"10.1.2.3:6112");
    unsigned code = 0;
    // Kept in named variables since the parameters below store pointers into them.
    const std::wstring first = Literal(8, L"10.1.2.3:6112"), second = Literal(8, L"10.9.9.9:6112");
    const std::wstring text = Id(1257);
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, text.c_str()},
                                {TEXT_PARAM_SEGMENT1 + 1, 0, first.c_str()},
                                {TEXT_PARAM_SEGMENT1 + 2, 0, second.c_str()},
                                {}};
    EXPECT_EQ(Coded(UiErrorGetText(22, &record, &code)), Coded(TextEncodeParams(38864, params)));
    // The same address as the record's is not shown twice.
    g_reconnect = record.address;
    // With equal addresses the text takes the form for one address, string 1241, in place of
    // 38864, which has room for two.
    EXPECT_EQ(Coded(UiErrorGetText(22, &record, &code)), WithAddress(text, L"10.1.2.3:6112"));
}

TEST_F(UiErrorTest, BoxesByCode) {
    const FrameId parent = FrameCreate(0, 0, 0, FrameDefProc, 0);
    // Code 5: string 1240 with the code's text and "005".
    const FrameId box = UiErrorBoxCreateCode(parent, 1, 5);
    const std::wstring inner = Id(1258);
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, inner.c_str()}, {TEXT_PARAM_STR1 + 1, 0, L"005"}, {}};
    // The code is padded with zeros to three digits and passed as literal text beside the message.
    EXPECT_EQ(Coded(UiErrorWithCode(inner.c_str(), 5)), Coded(TextEncodeParams(1240, params)));
    EXPECT_TRUE(FrameHasClass(box, UiMsgBoxProc));
    EXPECT_TRUE(FrameGetChild(FrameGetChild(box, 0), 5));  // OK only
    EXPECT_FALSE(FrameGetChild(FrameGetChild(box, 0), 2));
    // Code 104: two buttons; code 14: the re-login box, no message.
    const FrameId choice = UiErrorBoxCreateCode(parent, 2, 104);
    EXPECT_TRUE(FrameHasClass(choice, UiErrorChoiceBoxProc));
    EXPECT_TRUE(FrameGetChild(FrameGetChild(choice, 0), 5));
    EXPECT_TRUE(FrameGetChild(FrameGetChild(choice, 0), 2));
    const FrameId reauth = UiErrorBoxCreateCode(parent, 3, 14);
    EXPECT_TRUE(FrameHasClass(reauth, UiReauthBoxProc));
    // Code 227 gets the wide layout.
    const FrameId wide = UiErrorBoxCreateCode(parent, 4, 227);
    EXPECT_TRUE(FrameTestStyles(wide, UI_MSGBOX_WIDE));
    // The boxes were all created under this parent, so they are released with it at the end.
    FrameDestroy(parent);
}

}  // namespace
