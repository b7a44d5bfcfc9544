// The texts of message and error boxes: result codes to string ids, the
// fields some result kinds add, and the login library's sub-codes.
#include <cstdio>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/text/text.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/uiint.h"
#include "qm/ui/uimsgbox.h"

namespace {

enum : unsigned {
    STR_TERRITORY_ADDRESS_SUFFIX = 17,
    STR_ERROR_WITH_CODE = 1240,
    STR_WITH_ADDRESS = 1241,
    STR_WITH_TWO_ADDRESSES = 38864,
    STR_UNKNOWN = 1272,
    STR_TERRITORY = 1295,
    STR_TERRITORY_ADDRESS = 1296,
    STR_SUSPENDED = 1271,
};

const unsigned CODE_CONNECTION_LOST = 7;

struct CodeText {
    unsigned code;
    unsigned id;
    unsigned nested;  // 0: none
};

// Maps a code to its string id. Where the third field is set, that string is encoded as a
// parameter of the first: code 167 gives 31413 with 31412 inside it. Codes without a row get
// STR_UNKNOWN.
const CodeText CODE_TEXTS[] = {
    {3, 1262, 0},     {4, 1262, 0},     {10, 1262, 0},    {13, 1262, 0},    {15, 1262, 0},   {16, 1262, 0},
    {19, 1262, 0},    {20, 1262, 0},    {24, 1262, 0},    {40, 1262, 0},    {42, 1262, 0},   {46, 1262, 0},
    {48, 1262, 0},    {50, 1262, 0},    {56, 1262, 0},    {57, 1262, 0},    {72, 1262, 0},   {109, 1262, 0},
    {127, 1262, 0},   {241, 1262, 0},   {5, 1258, 0},     {6, 1255, 0},     {7, 1257, 0},    {9, 1283, 0},
    {11, 1265, 0},    {12, 1256, 0},    {17, 1279, 0},    {26, 1264, 0},    {34, 1302, 0},   {35, 1282, 0},
    {41, 1266, 0},    {43, 1267, 0},    {44, 1268, 0},    {45, 1271, 0},    {47, 1281, 0},   {49, 1263, 0},
    {58, 1253, 0},    {93, 1284, 0},    {94, 1299, 0},    {95, 1300, 0},    {102, 1244, 0},  {103, 1243, 0},
    {104, 1246, 0},   {105, 1247, 0},   {107, 1254, 0},   {116, 1288, 0},   {119, 1250, 0},  {120, 1248, 0},
    {121, 1249, 0},   {122, 1251, 0},   {125, 1297, 0},   {126, 1298, 0},   {128, 81872, 81862},
    {133, 1245, 0},   {140, 1306, 0},   {141, 1305, 0},   {164, 1259, 0},   {165, 1260, 0},
    {167, 31413, 31412}, {180, 61773, 0}, {181, 41983, 0}, {186, 47358, 0}, {207, 59815, 0}, {223, 81475, 0},
    {247, 99707, 0},
};

// Sub-code ranges of the login library and their strings, one to one.
struct SubCodeRange {
    unsigned first;
    unsigned last;
    unsigned id;
};
// Within a range the ids rise with the sub-codes: 1010 is one past 1009, so it gives 39388 + 1 =
// 39389. The ranges do not overlap, so their order is free, and gaps such as 1033 have no string.
const SubCodeRange SUB_CODES[] = {
    {1001, 1008, 39379}, {1009, 1021, 39388}, {1022, 1022, 38529}, {1131, 1131, 38529}, {1023, 1032, 39401},
    {1036, 1049, 39411}, {1051, 1071, 39425}, {1072, 1072, 40463}, {1073, 1078, 39446}, {1079, 1080, 38534},
    {1081, 1082, 39452}, {1083, 1087, 39372}, {1088, 1089, 39454}, {1090, 1090, 39377}, {1091, 1092, 39456},
    {1093, 1093, 39378}, {1094, 1110, 39458}, {1111, 1111, 39387}, {1112, 1125, 39475}, {1126, 1126, 40833},
    {1129, 1129, 78168}, {1132, 1132, 77601}, {1133, 1133, 77643}, {1175, 1175, 58887}, {1187, 1187, 68153},
    {1188, 1188, 77602}, {1189, 1189, 81086}, {1190, 1203, 81326}, {1204, 1204, 81088}, {1205, 1238, 81340},
    {1239, 1240, 81089}, {1241, 1252, 81374}, {1253, 1253, 81091}, {1254, 1255, 81386}, {1256, 1257, 81092},
    {1258, 1288, 81388}, {1289, 1289, 81094}, {1290, 1296, 81419}, {1297, 1297, 81095}, {1298, 1322, 81426},
    {1323, 1323, 81096}, {1324, 1338, 81451}, {1339, 1339, 81087}, {1340, 1346, 81466},
};

// Durations: the string by restriction type, with hours as a number or, past
// a year, without.
struct DurationText {
    unsigned type;
    unsigned id;
};
// A type can have a different string in each table: type 4 is 1315 here and 1322 in
// DURATION_HOURS. Types without a row take the default of the table searched.
const DurationText DURATION_LONG[] = {{4, 1315},   {5, 1309},   {6, 1308},   {7, 1307},   {16, 1311},
                                      {17, 1312},  {18, 1313},  {19, 1314},  {20, 81870}, {26, 81875},
                                      {27, 81874}, {29, 88053}, {30, 88053}};
const DurationText DURATION_HOURS[] = {{1, 1319},  {2, 1321},  {4, 1322},  {5, 1318},  {6, 1317},  {7, 1316},
                                       {10, 1320}, {12, 1324}, {13, 1325}, {14, 1326}, {15, 1327}, {16, 1328},
                                       {17, 1329}, {18, 1330}, {19, 1331}, {21, 1333}, {22, 1334}, {28, 85985},
                                       {29, 88053}, {30, 88053}};
const unsigned DURATION_LONG_DEFAULT = 1310, DURATION_HOURS_DEFAULT = 1323;
const unsigned DURATION_TYPE_NESTED = 25, DURATION_NESTED_ID = 79423, DURATION_NESTED_PARAM = 81877;
// The largest count still shown as a number. The test is for more than this, so 8760 hours, which
// is 365 days, already takes the long form.
const unsigned HOURS_PER_YEAR = 8759;

template <size_t N>
unsigned Lookup(const DurationText (&table)[N], unsigned type, unsigned fallback) {
    for (const DurationText& row : table) {
        if (row.type == type)
            return row.id;
    }
    return fallback;
}

// A null text is replaced by an empty one, so the string's parameter is filled in any case.
const wchar_t* WithLiteral(unsigned id, const wchar_t text[]) {
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, text ? text : L""}, {}};
    return TextEncodeParams(id, params);
}

const wchar_t* WithNestedId(unsigned id, unsigned nestedId) {
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(nestedId)}, {}};
    return TextEncodeParams(id, params);
}

// An address counts as present when any of its bytes is nonzero; null and all zeros both mean
// none.
bool HasAddress(const NetAddress* address) {
    if (!address)
        return false;
    const uint8_t* bytes = (const uint8_t*)address;
    for (unsigned i = 0; i < sizeof(NetAddress); ++i) {
        if (bytes[i])
            return true;
    }
    return false;
}

const wchar_t* AddressText(const NetAddress& address) {
    wchar_t text[32];
    AddrToString(address, text, 32, ADDR_FORMAT_HOST_PORT);
    return TextEncodeLiteral(text);
}

// A code's text, or a kind's own string for it; rows whose third field is 1
// take the record's name as a literal.
const wchar_t* NamedOr(unsigned code, const UiErrorRecord& record, std::initializer_list<CodeText> named) {
    // These rows are searched before the common table, so a kind can give a code its own string.
    // The third field is a flag here, while in CODE_TEXTS it is a string id.
    for (const CodeText& row : named) {
        if (row.code == code)
            return row.nested ? WithLiteral(row.id, record.name) : TextEncodeId(row.id);
    }
    return UiErrorCodeText(code);
}

// Picks the text for kind 14. Code 8 may put the address into the text itself and then sets
// *addressShown, which keeps UiErrorGetText from adding it a second time.
const wchar_t* LoginText(const UiErrorRecord& record, bool* addressShown) {
    const unsigned code = record.code;
    const wchar_t* text;
    switch (code) {
    case 8: text = UiErrorTerritoryText(record.territory, &record.address, addressShown); break;
    case 45: text = UiErrorDurationText(record.duration, record.restrictionType); break;
    // Same ids as the row for 128 in CODE_TEXTS, which this case bypasses; a change to one does
    // not reach the other.
    case 128: text = WithNestedId(81872, 81862); break;
    case 225: text = WithNestedId(81873, 81864); break;
    default:
        text = NamedOr(code, record, {{18, 1280, 0}, {21, 1277, 1}, {32, 1261, 0}, {224, 81871, 0}, {226, 82873, 0},
                                      {227, 89055, 0}, {244, 99708, 1}, {249, 1272, 0}});
        break;
    }
    // The diagnostic numbers are added only when the first is nonzero: 3, 1, 2 and 0 append a
    // blank line and [3:1:2:0]. With 32-bit values the suffix has at most 49 characters, so it
    // fits the buffer.
    if (record.diag0) {
        wchar_t suffix[64];
        swprintf(suffix, 64, L"\n\n[%d:%u:%u:%d]", record.diag0, record.diag1, record.diag2, record.diag3);
        text = TextConcatCoded(text, TextEncodeLiteral(suffix));
    }
    return text;
}

}  // namespace

// A nested string takes precedence over name, so a name passed with code 128 or 167 is not shown.
// For an unlisted code the name is dropped as well.
const wchar_t* UiErrorCodeText(unsigned code, const wchar_t name[]) {
    for (const CodeText& row : CODE_TEXTS) {
        if (row.code == code)
            return row.nested ? WithNestedId(row.id, row.nested) : name ? WithLiteral(row.id, name) : TextEncodeId(row.id);
    }
    return TextEncodeId(STR_UNKNOWN);
}

// Turns a duration in minutes into a text with hours, or into one without a number when it is over
// the limit. Zero does not mean expired: it selects the plain STR_SUSPENDED text.
const wchar_t* UiErrorDurationText(unsigned duration, unsigned type) {
    if (!duration)
        return TextEncodeId(STR_SUSPENDED);
    // Rounds up, so 60 minutes give 1 hour and 61 give 2. The 64-bit sum keeps durations near the
    // 32-bit maximum from wrapping to a small number.
    unsigned hours = (unsigned)(((uint64_t)duration + 59) / 60);
    if (!hours)
        hours = 1;
    // 525540 minutes are 8759 hours and still show the number; 525541 round up to 8760 and do not.
    // This test comes before the nested type, so type 25 over the limit gets the default 1310.
    if (hours > HOURS_PER_YEAR)
        return TextEncodeId(Lookup(DURATION_LONG, type, DURATION_LONG_DEFAULT));
    if (type == DURATION_TYPE_NESTED) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(DURATION_NESTED_PARAM)},
                                    {TEXT_PARAM_NUM1, hours, nullptr},
                                    {}};
        return TextEncodeParams(DURATION_NESTED_ID, params);
    }
    const TextParam params[] = {{TEXT_PARAM_NUM1, hours, nullptr}, {}};
    return TextEncodeParams(Lookup(DURATION_HOURS, type, DURATION_HOURS_DEFAULT), params);
}

// The name fills the first segment in both forms. The suffix moves from the second to the third
// when an address stands between them, so the two strings expect different parameters.
// addressShown may be null and is only ever set to true, so the caller has to start it at false.
const wchar_t* UiErrorTerritoryText(int territory, const NetAddress* address, bool* addressShown) {
    const wchar_t* name = TextEncodeId(UiGetTerritoryTextId(territory));
    const wchar_t* suffix = TextEncodeId(STR_TERRITORY_ADDRESS_SUFFIX);
    if (HasAddress(address)) {
        if (addressShown)
            *addressShown = true;
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name},
                                    {TEXT_PARAM_SEGMENT1 + 1, 0, AddressText(*address)},
                                    {TEXT_PARAM_SEGMENT1 + 2, 0, suffix},
                                    {}};
        return TextEncodeParams(STR_TERRITORY_ADDRESS, params);
    }
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {TEXT_PARAM_SEGMENT1 + 1, 0, suffix}, {}};
    return TextEncodeParams(STR_TERRITORY, params);
}

// Returns 0 when no range holds the sub-code; callers must not encode that as a string id.
unsigned UiErrorPortalSubCodeText(unsigned subCode) {
    for (const SubCodeRange& range : SUB_CODES) {
        if (subCode >= range.first && subCode <= range.last)
            return range.id + (subCode - range.first);
    }
    return 0;
}

// Unlike the other kinds, this one can report a number that is not the record's code, so
// *errorCode has to be read after the call.
const wchar_t* UiErrorPortalText(const UiErrorRecord* record, unsigned* errorCode) {
    ASSERT_TEXT(errorCode, "errorCode");
    const unsigned code = record->code;
    *errorCode = code;
    // With no address, and a code other than CODE_CONNECTION_LOST, the append returns the text as
    // it is.
    if (code == 173 || code == 174)
        return UiErrorAppendAddress(code, nullptr, TextEncodeId(code == 173 ? 40825 : 41252));
    // Code and sub-code share one number: 175 with sub-code 1010 is reported as 1751010, with
    // string 39389. For a sub-code without a string the code's text is used, and as neither 175
    // nor 179 is in CODE_TEXTS, that is STR_UNKNOWN.
    if (code == 175 || code == 179) {
        *errorCode = code * 10000 + record->subCode;
        const unsigned id = UiErrorPortalSubCodeText(record->subCode);
        return id ? TextEncodeId(id) : UiErrorCodeText(code);
    }
    return UiErrorCodeText(code);
}

// Adds no address, one or two to a text. The given address comes first; the saved reconnect
// address joins it for CODE_CONNECTION_LOST only, or stands alone when none was given.
const wchar_t* UiErrorAppendAddress(unsigned code, const NetAddress* address, const wchar_t text[]) {
    const NetAddress* first = HasAddress(address) ? address : nullptr;
    const NetAddress* second = nullptr;
    NetAddress saved = {};
    // The saved address is used only if it is nonzero and differs from the one given, so the same
    // address is not shown twice.
    if (code == CODE_CONNECTION_LOST && UI_HOOK_OR(false, missionGetReconnectAddress, &saved) && HasAddress(&saved) &&
        (!first || AddrCompare(saved, *first) != 0)) {
        if (first)
            second = &saved;
        else
            first = &saved;
    }
    if (first && second) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, text},
                                    {TEXT_PARAM_SEGMENT1 + 1, 0, AddressText(*first)},
                                    {TEXT_PARAM_SEGMENT1 + 2, 0, AddressText(*second)},
                                    {}};
        return TextEncodeParams(STR_WITH_TWO_ADDRESSES, params);
    }
    if (first) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, text}, {TEXT_PARAM_SEGMENT1 + 1, 0, AddressText(*first)},
                                    {}};
        return TextEncodeParams(STR_WITH_ADDRESS, params);
    }
    return text;
}

// Chooses the text by kind first and then by code, and adds addresses at the end. The same code
// can read differently by kind: 21 is string 1277 for kinds 14 and 18, and STR_UNKNOWN for kind
// 13.
const wchar_t* UiErrorGetText(unsigned kind, const UiErrorRecord* record, unsigned* errorCode) {
    ASSERT_TEXT(errorCode, "errorCode");
    const UiErrorRecord& r = *record;
    const unsigned code = r.code;
    *errorCode = code;
    // withAddress lets the record's address be appended; addressShown cancels that when the text
    // already contains it.
    bool withAddress = false, addressShown = false;
    const wchar_t* text;
    switch (kind) {
    case 13:
        text = NamedOr(code, r, {{22, 1270, 1}});
        withAddress = true;
        break;
    case 14:
        text = LoginText(r, &addressShown);
        withAddress = true;
        break;
    case 16: text = NamedOr(code, r, {{22, 1270, 1}, {70, 1252, 0}}); break;
    case 18: text = NamedOr(code, r, {{21, 1277, 1}, {67, 1278, 1}, {68, 1269, 0}}); break;
    case 22:
    case 30:
        text = UiErrorCodeText(code);
        withAddress = true;
        break;
    case 29:
        // Code 19 has two strings for this kind, chosen by the record's flag; CODE_TEXTS would
        // give 1262.
        text = code == 19 ? TextEncodeId(r.flag ? 1290 : 1289) : NamedOr(code, r, {{33, 1291, 0}});
        withAddress = true;
        break;
    case 35:
        // The territory comes from the network client here, where LoginText takes it from the
        // record.
        text = code == 8 ? UiErrorTerritoryText(NetCliGetAccountTerritory(), &r.address, &addressShown)
                         : UiErrorCodeText(code);
        withAddress = true;
        break;
    case 37: text = NamedOr(code, r, {{25, 1273, 1}, {29, 1274, 1}, {31, 1275, 1}}); break;
    case 55:
    case 59:
    // Returns directly, so the number that UiErrorPortalText put in *errorCode stands and the
    // address step below is skipped.
    case 60: return UiErrorPortalText(record, errorCode);
    case 203:
        // The first three rows repeat those of kind 37, so a change to a shared code has to be
        // made in both.
        text = NamedOr(code, r, {{25, 1273, 1}, {29, 1274, 1}, {31, 1275, 1}, {232, 88054, 1}, {235, 87738, 1}});
        break;
    default: text = UiErrorCodeText(code); break;
    }
    // Called for kinds without an address too: for CODE_CONNECTION_LOST a null address can still
    // bring in the saved one.
    return UiErrorAppendAddress(code, withAddress && !addressShown ? &r.address : nullptr, text);
}
