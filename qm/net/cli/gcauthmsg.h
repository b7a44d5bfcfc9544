// The authentication server's messages as the message layer lays them out in
// memory: a 32-bit id, then the fields in order (strings as full rooms of
// 16-bit characters, byte arrays after their 32-bit count). The definitions'
// sizes are checked against these structures when the channel is registered.
#pragma once

#include <cstdint>

#include "net/msg/msgchannel.h"
#include "qm/net/cli/netcliapi.h"

// Field words of the authentication and game channels.
constexpr uint32_t FIELD_VALUE = MsgField(MSG_FIELD_INT, 0, 4);  // also the transaction id
// The integer field words differ in their last argument (1, 2 or 4), yet no structure below
// declares a scalar member narrower than 32 bits. A one-byte or two-byte integer field therefore
// still needs a uint32_t in its structure, or everything after it shifts.
constexpr uint32_t FIELD_INT1 = MsgField(MSG_FIELD_INT, 0, 1);
constexpr uint32_t FIELD_INT2 = MsgField(MSG_FIELD_INT, 0, 2);
// n is a fixed length in bytes, and no count word goes with it. Data whose used length varies
// takes FIELD_DATA instead, which also needs a 32-bit count member before the array.
constexpr uint32_t FieldBytes(unsigned n) {
    return MsgField(MSG_FIELD_BYTES, 0, n);
}
constexpr uint32_t FieldHash(unsigned n) {
    return MsgField(MSG_FIELD_BYTES_ALT, 0, n);
}
// chars counts 16-bit characters, not bytes, and is the full room of the array. A room of 32
// characters takes 64 bytes of the structure however short the string is.
constexpr uint32_t FieldString(unsigned chars) {
    return MsgField(MSG_FIELD_WSTRING, 1, chars);
}
// A count and its bytes (two words), of bytes or of 4-byte elements.
#define FIELD_DATA(n) MsgField(MSG_FIELD_VAR_COUNT, 0, n), MsgField(MSG_FIELD_VAR_BYTES, 0, 0)
// The middle argument goes with the element size as a power of two: 0 for bytes, 1 for 16-bit
// characters in FieldString, 2 for 4-byte elements here. The macro expands to two field words, so
// it can only stand in a list, and it fills two places there.
#define FIELD_DATA4(n) MsgField(MSG_FIELD_VAR_COUNT, 2, n), MsgField(MSG_FIELD_VAR_BYTES, 0, 0)

// Client to server.
enum : uint32_t {
    // Client and server ids are separate number spaces that overlap: 0x07 is a character deletion
    // on the way out and a character entry on the way in. An id means something only together with
    // its direction. The values are written out because the sequence has gaps, such as 0x03 and
    // 0x13, so a new name must not rely on counting up.
    AUTH_C_KEEP_ALIVE = 0x00,
    AUTH_C_IDENTITY = 0x01,
    AUTH_C_BUILD = 0x02,
    AUTH_C_04 = 0x04,
    AUTH_C_CHANGE_EMAIL = 0x05,
    AUTH_C_06 = 0x06,
    AUTH_C_DELETE_CHARACTER = 0x07,
    AUTH_C_08 = 0x08,
    AUTH_C_CHARACTER_SUMMARY = 0x09,
    AUTH_C_SELECT_CHARACTER = 0x0A,
    AUTH_C_DISTRICT_COUNTS = 0x0B,
    AUTH_C_FRIEND_ADD_ID = 0x0C,
    AUTH_C_LOGOUT = 0x0D,
    AUTH_C_ONLINE_STATUS = 0x0E,
    AUTH_C_SYSTEM_INFO = 0x0F,
    AUTH_C_10 = 0x10,
    AUTH_C_FORWARD_TEXT = 0x11,
    AUTH_C_12 = 0x12,
    AUTH_C_14 = 0x14,
    AUTH_C_ACCOUNT_CONTENT = 0x15,
    AUTH_C_LANGUAGE = 0x16,
    AUTH_C_VALIDATION_MAIL = 0x17,
    AUTH_C_CHECK_EMAIL = 0x18,
    AUTH_C_CHANGE_PASSWORD = 0x19,
    AUTH_C_FRIEND_ADD = 0x1A,
    AUTH_C_FRIEND_ALIAS = 0x1B,
    AUTH_C_STORE_1D = 0x1D,
    AUTH_C_STORE_1F = 0x1F,
    AUTH_C_ACCOUNT_DATA_CHUNK = 0x20,
    AUTH_C_ACCOUNT_DATA = 0x21,
    AUTH_C_GET_ADDRESS = 0x22,
    AUTH_C_SERVER_DATA_CRC = 0x23,
    AUTH_C_STORE_24 = 0x24,
    AUTH_C_REQUEST_GAME_DISTRICT = 0x25,
    AUTH_C_ACCOUNT_BYTE = 0x26,
    AUTH_C_STORE_27 = 0x27,
    AUTH_C_SET_ADDRESS = 0x28,
    AUTH_C_REQUEST_GAME = 0x29,
    AUTH_C_RENAME = 0x2A,
    AUTH_C_STORE_QUOTE = 0x2B,
    AUTH_C_2C = 0x2C,
    AUTH_C_STORE_2D = 0x2D,
    AUTH_C_2E = 0x2E,
    AUTH_C_STORE_30 = 0x30,
    AUTH_C_31 = 0x31,
    AUTH_C_MATRIX_CARD = 0x32,
    AUTH_C_STORE_33 = 0x33,
    AUTH_C_STORE_34 = 0x34,
    AUTH_C_REQUEST_35 = 0x35,
    AUTH_C_PURCHASE = 0x36,
    // The paid rename uses the same structure as AUTH_C_RENAME, and only the id tells the two
    // apart.
    AUTH_C_RENAME_PAID = 0x37,
    AUTH_C_LOGIN = 0x38,
    // The value lies far above 0x38, the highest of the other client ids, so it does not continue
    // their sequence.
    AUTH_C_CREATE_ACCOUNT = 0x300,  // this client's own
};

// Server to client.
enum : uint32_t {
    // Gaps exist here too, for example 0x06 and 0x0F. Several ids share one structure: 0x02 and
    // 0x03 use MsgAuthResult, and 0x10 and 0x12 use MsgAuthStoredMessage, so changing such a
    // structure changes each message that uses it.
    AUTH_S_00 = 0x00,
    AUTH_S_HELLO = 0x01,
    AUTH_S_02 = 0x02,
    AUTH_S_RESULT = 0x03,
    AUTH_S_NAME = 0x04,
    AUTH_S_ADDRESS = 0x05,
    AUTH_S_CHARACTER = 0x07,
    AUTH_S_SERVER_ADDRESS = 0x08,
    AUTH_S_GAME_SERVER = 0x09,
    AUTH_S_FRIEND = 0x0A,
    AUTH_S_FRIEND_NOTICE = 0x0B,
    AUTH_S_TEXT = 0x0C,
    AUTH_S_NOTICE = 0x0D,
    AUTH_S_CONTENT = 0x0E,
    AUTH_S_STORED_MESSAGE = 0x10,
    AUTH_S_LOGIN_DATA = 0x11,
    AUTH_S_NEW_MESSAGE = 0x12,
    AUTH_S_MESSAGE_STATUS = 0x13,
    AUTH_S_LOGIN_TYPE = 0x14,
    AUTH_S_ACCOUNT_DATA = 0x16,
    AUTH_S_SERVER_DATA = 0x17,
    AUTH_S_ACCOUNT_FLAGS = 0x18,
    AUTH_S_DISTRICTS = 0x1A,
    AUTH_S_LOGIN_VALUES = 0x1B,
    AUTH_S_STORE_VALUE = 0x1C,
    AUTH_S_STORE_TABLE_END = 0x1D,
    AUTH_S_PRICE = 0x1E,
    AUTH_S_QUOTE = 0x1F,
    AUTH_S_PLAYER_NOTICE = 0x20,
    AUTH_S_PLAYER_NOTICE2 = 0x21,
    AUTH_S_LOGIN_EXTRA = 0x22,
    AUTH_S_STORE_ENTRY = 0x23,
    AUTH_S_STORE_INFO = 0x24,
    AUTH_S_VALUE_35 = 0x26,
};

// These sizes are array rooms inside the message structures, so changing one moves every member
// after the array and changes the structure's size, which must still agree with the field
// definitions. All of them are multiples of four, so a following 32-bit member needs no padding.
const unsigned AUTH_CHUNK_BYTES = 512;
const unsigned AUTH_SERVER_DATA_CHUNK_BYTES = 4096;
const unsigned AUTH_ACCOUNT_LIST_BYTES = 200;
const unsigned AUTH_SYSTEM_INFO_BYTES = 92;
const unsigned AUTH_CARD_BLOCK_BYTES = 256;
// The matrix-card answer's room: its characters and terminator, rounded up
// to the even count string fields take.
const unsigned AUTH_MATRIX_ANSWER_ROOM = (NETCLI_MATRIX_ANSWER_CHARS + 2) & ~1u;

// --- sent

struct MsgAuthValue {  // keep-alive, logout, online status, language, CRC, account byte
    uint32_t id;
    // The one value has a different meaning for each id that uses this structure, so the id must
    // be set along with it.
    uint32_t value;
};
struct MsgAuthTrans {  // requests that carry only their transaction id
    uint32_t id;
    // Wherever a structure in this header has a transaction id, it is the second word, at offset
    // 4. New requests should keep it there.
    uint32_t transId;
};
struct MsgAuthTransValue {
    uint32_t id;
    uint32_t transId;
    uint32_t value;
};
struct MsgAuthIdentity {
    uint32_t id;
    wchar_t userName[32];
    wchar_t computerName[32];
};
struct MsgAuthBuild {
    uint32_t id;
    uint32_t build;
    uint8_t machineId[NETCLI_GUID_BYTES];
};
struct MsgAuthChangeEmail {
    uint32_t id;
    uint32_t transId;
    uint32_t random;
    // The two 20-byte blocks keep the following name on a 32-bit boundary: 12 + 20 + 20 puts it at
    // offset 52.
    uint8_t response[20];
    uint8_t newHash[20];
    wchar_t newName[NETCLI_ACCOUNT_CHARS];
};
struct MsgAuthChangePassword {
    uint32_t id;
    uint32_t transId;
    uint32_t random;
    uint8_t response[20];
    uint8_t newHash[20];
};
struct MsgAuthCharName {  // delete and select
    uint32_t id;
    uint32_t transId;
    wchar_t name[NETCLI_NAME_CHARS];
};
struct MsgAuthSummary {
    uint32_t id;
    uint32_t transId;
    wchar_t name[NETCLI_NAME_CHARS];
    // Gives the used part of the array. The array always occupies its full room, so the
    // structure's size does not depend on this count.
    uint32_t summaryBytes;
    uint8_t summary[NETCLI_SUMMARY_BYTES];
};
struct MsgAuthDistrictRequest {
    uint32_t id;
    uint32_t transId;
    // CDistrictCounts fills this structure by position, and these members share one type. Swapping
    // two of them would still compile but send the values in the wrong places.
    uint32_t mapKind;
    uint32_t language;
    uint32_t map;
};
struct MsgAuthFriendAddId {
    uint32_t id;
    uint32_t transId;
    uint32_t operation;
    uint8_t guid[NETCLI_GUID_BYTES];
};
struct MsgAuthSystemInfo {
    uint32_t id;
    uint32_t bytes;
    // The block has a fixed room of 92 bytes, so machineId starts at offset 100 whatever the count
    // before it says.
    uint8_t info[AUTH_SYSTEM_INFO_BYTES];
    uint8_t machineId[NETCLI_GUID_BYTES];
};
struct MsgAuthText {
    uint32_t id;
    wchar_t text[NETCLI_TEXT_CHARS];
};
struct MsgAuthCheckEmail {
    uint32_t id;
    uint32_t transId;
    wchar_t address[NETCLI_ACCOUNT_CHARS];
};
struct MsgAuthCreateAccount {
    uint32_t id;
    uint32_t transId;
    wchar_t email[NETCLI_ACCOUNT_CHARS];
    uint8_t hash[20];
};
struct MsgAuthFriendAdd {
    uint32_t id;
    uint32_t transId;
    uint32_t operation;
    wchar_t characterName[NETCLI_NAME_CHARS];
    wchar_t friendName[NETCLI_NAME_CHARS];
};
struct MsgAuthFriendAlias {
    uint32_t id;
    uint32_t transId;
    uint8_t guid[NETCLI_GUID_BYTES];
    wchar_t name[NETCLI_NAME_CHARS];
};
struct MsgAuthStoreForm {
    uint32_t id;
    uint32_t transId;
    // The words end at offset 28, and the string rooms after them add up to 680 characters, or
    // 1360 bytes, for 1388 bytes in all. The number in each member's name is its room in
    // characters. Every room is even, so each string starts on a 32-bit boundary.
    uint32_t values[5];
    wchar_t s64a[64];
    wchar_t s16[16];
    wchar_t s256[256];
    wchar_t s32a[32];
    wchar_t s28a[28];
    wchar_t s28b[28];
    wchar_t s32b[32];
    wchar_t s32c[32];
    wchar_t s28c[28];
    wchar_t s4a[4];
    wchar_t s32d[32];
    wchar_t s4b[4];
    wchar_t s28d[28];
    wchar_t s12[12];
    wchar_t s20[20];
    wchar_t s64b[64];
};
struct MsgAuthDataChunk {
    uint32_t id;
    uint32_t transId;
    uint32_t bytes;
    // One message holds at most 512 bytes of data, and the count before the array tells how many
    // are used.
    uint8_t data[AUTH_CHUNK_BYTES];
};
struct MsgAuthStore24 {
    uint32_t id;
    uint32_t transId;
    wchar_t text64[64];
    wchar_t text16[16];
};
struct MsgAuthRequestGameDistrict {
    uint32_t id;
    uint32_t transId;
    uint32_t mapKind;
    uint32_t value1;
    uint32_t value2;
    // Up to this member the layout equals that of MsgAuthRequestGame. Then this one ends in 16
    // bytes of district data, the other in a single word, which gives 40 and 28 bytes.
    uint32_t territory;
    uint8_t districtData[16];
};
struct MsgAuthSetAddress {
    uint32_t id;
    uint32_t transId;
    NetCliAddress address;
};
struct MsgAuthRequestGame {
    uint32_t id;
    uint32_t transId;
    uint32_t mapKind;
    uint32_t value1;
    uint32_t value2;
    uint32_t territory;
    uint32_t value3;
};
struct MsgAuthMatrixCard {
    uint32_t id;
    uint32_t transId;
    // The room includes the terminator and is rounded up to even. With 5 answer characters it
    // would be (5 + 2) & ~1 = 6, with 6 characters it would be 8.
    wchar_t answer[AUTH_MATRIX_ANSWER_ROOM];
};
struct MsgAuthRename {
    uint32_t id;
    uint32_t transId;
    wchar_t oldName[NETCLI_NAME_CHARS];
    wchar_t newName[NETCLI_NAME_CHARS];
};
struct MsgAuthProducts {
    // Two arrays, each behind its own count. The second count sits after the full room of the
    // first array, so its offset stays the same when fewer products are sent.
    uint32_t idCount;
    uint32_t productIds[NETCLI_STORE_ITEMS];
    uint32_t countCount;
    uint32_t counts[NETCLI_STORE_ITEMS];
};
struct MsgAuthQuote {
    uint32_t id;
    uint32_t transId;
    MsgAuthProducts products;
};
struct MsgAuthStore33 {
    uint32_t id;
    uint32_t transId;
    uint32_t values[3];
    // 18 characters take 36 bytes, which ends the structure at 56 bytes, still a multiple of four.
    wchar_t text[18];
};
struct MsgAuthStore34 {
    uint32_t id;
    uint32_t transId;
    uint32_t values[2];
};
struct MsgAuthBilling {
    // The rooms add up to 382 characters, or 764 bytes. That is a multiple of four, which matters
    // because 32-bit members follow this block in MsgAuthPurchase.
    wchar_t s64a[64];
    wchar_t s64b[64];
    wchar_t s28a[28];
    wchar_t s4a[4];
    wchar_t s4b[4];
    wchar_t s12[12];
    wchar_t s8[8];
    wchar_t s32[32];
    wchar_t s28b[28];
    wchar_t s64c[64];
    wchar_t s64d[64];
    wchar_t s10[10];
};
struct MsgAuthPurchase {
    uint32_t id;
    uint32_t transId;
    uint32_t values[5];
    uint8_t cardBlock[AUTH_CARD_BLOCK_BYTES];
    wchar_t cardTail[32];
    MsgAuthBilling billing;
    // Starts at offset 28 + 256 + 64 + 764 = 1112, on a 32-bit boundary without padding. An odd
    // room added to the billing block would make the compiler insert padding here, and the size
    // would no longer be the sum of the fields.
    MsgAuthProducts products;
};
struct MsgAuthLogin {
    uint32_t id;
    uint32_t transId;
    uint8_t userId[16];
    uint8_t token[16];
    wchar_t characterName[NETCLI_NAME_CHARS];
    wchar_t secondName[NETCLI_NAME_CHARS];
};

// --- received

struct MsgAuthHello {
    uint32_t id;
    uint32_t challenge;
    uint32_t value;
    uint32_t value3;
    uint32_t value4;
};
struct MsgAuthResult {  // 0x02, 0x03
    uint32_t id;
    uint32_t transId;
    // CSelectCharacter and the other transactions treat an error of 0 as success.
    uint32_t error;
};
struct MsgAuthName {
    uint32_t id;
    uint32_t transId;
    // By far the largest string room here: 2048 characters are 4096 bytes, and the whole structure
    // is 4104 bytes.
    wchar_t name[2048];
};
struct MsgAuthAddress {
    uint32_t id;
    uint32_t transId;
    NetCliAddress address;
};
struct MsgAuthCharacter {
    uint32_t id;
    uint32_t transId;
    uint8_t guid[NETCLI_GUID_BYTES];
    uint32_t value;
    wchar_t name[NETCLI_NAME_CHARS];
    // Same pair of count and full room as in MsgAuthSummary, so both directions share the limit
    // NETCLI_SUMMARY_BYTES.
    uint32_t summaryBytes;
    uint8_t summary[NETCLI_SUMMARY_BYTES];
};
struct MsgAuthServerAddress {
    uint32_t id;
    uint32_t transId;
    uint32_t value;
    // Kept as raw bytes, unlike the NetCliAddress member of MsgAuthAddress. The error follows at
    // offset 36.
    uint8_t address[24];
    uint32_t error;
};
struct MsgAuthGameServer {
    uint32_t id;
    uint32_t transId;
    // CRequestGame stores this word as the result's map kind, value2 as its value1 and value3 as
    // its replyValue, so the numbering here does not match that of the result.
    uint32_t value1;
    uint32_t value2;
    uint8_t address[24];
    uint32_t value3;
};
struct MsgAuthFriend {
    uint32_t id;
    uint32_t transId;
    uint32_t value;
    uint8_t guid[NETCLI_GUID_BYTES];
    wchar_t name[NETCLI_NAME_CHARS];
};
struct MsgAuthFriendNotice {
    uint32_t id;
    // This message has no transaction id, so it cannot be matched to a waiting request by one. The
    // same holds for the other received structures whose second word is not transId.
    uint32_t value;
    uint8_t guid[NETCLI_GUID_BYTES];
    wchar_t name1[NETCLI_NAME_CHARS];
    wchar_t name2[NETCLI_NAME_CHARS];
};
struct MsgAuthTextNotice {
    uint32_t id;
    uint32_t value;
    wchar_t name[NETCLI_NAME_CHARS];
    wchar_t text[NETCLI_TEXT_CHARS];
};
struct MsgAuthNotice {  // also the game server's notice
    uint32_t id;
    uint32_t value1;
    uint32_t value2;
    wchar_t text1[NETCLI_TEXT_CHARS];
    wchar_t text2[NETCLI_TEXT_CHARS];
};
struct MsgAuthContent {
    uint32_t id;
    uint32_t transId;
    uint32_t value;
    uint32_t bytes;
    // A pair takes 4 bytes, so the room holds 8 pairs. The count before it is in bytes: 12 means 3
    // pairs.
    uint8_t pairs[32];  // 16-bit values, two per pair
};
struct MsgAuthStoredMessage {  // 0x10, 0x12
    uint32_t id;
    uint32_t value;
    uint32_t packedTime;
    uint8_t guid[NETCLI_GUID_BYTES];
    wchar_t name1[NETCLI_NAME_CHARS];
    wchar_t name2[NETCLI_NAME_CHARS];
    wchar_t text[NETCLI_TEXT_CHARS];
};
struct MsgAuthLoginData {
    uint32_t id;
    uint32_t transId;
    uint32_t territory;
    uint32_t value2;
    uint8_t featureWord1[8];
    uint8_t featureWord2[8];
    uint8_t accountGuid[NETCLI_GUID_BYTES];
    // CSelectCharacter copies this GUID, not accountGuid, into its result.
    uint8_t characterGuid[NETCLI_GUID_BYTES];
    uint32_t accountKind;
    uint32_t listBytes;
    uint8_t list[AUTH_ACCOUNT_LIST_BYTES];
    // Comes after the full 200-byte room of the list, not after the last used byte. It is a 32-bit
    // word like the other scalars.
    uint32_t loginByte;
    uint32_t loginValue;
};
struct MsgAuthValueNotice {  // 0x00, 0x13
    uint32_t id;
    uint32_t value;
};
struct MsgAuthTransValueReply {  // 0x14, 0x1C, 0x26
    uint32_t id;
    uint32_t transId;
    uint32_t value;
};
struct MsgAuthAccountData {
    uint32_t id;
    uint32_t transId;
    uint32_t bytes;
    uint8_t data[NETCLI_ACCOUNT_DATA_BYTES];
};
struct MsgAuthServerData {
    uint32_t id;
    uint32_t bytes;
    // The data comes in pieces of up to 4096 bytes, with the count of the piece before it and no
    // transaction id.
    uint8_t data[AUTH_SERVER_DATA_CHUNK_BYTES];
};
struct MsgAuthAccountFlags {
    uint32_t id;
    uint32_t value;
    uint8_t featureWord1[8];
    uint8_t featureWord2[8];
    uint32_t listBytes;
    uint8_t list[AUTH_ACCOUNT_LIST_BYTES];
};
struct MsgAuthDistrictItem {
    // The district is named by this index and not by the item's place in the array. It can lie
    // beyond the districts the client knows, so it must be tested before it is used as a
    // subscript.
    uint32_t index;
    uint32_t count;
};
struct MsgAuthDistricts {
    uint32_t id;
    uint32_t transId;
    // Counts items, not bytes. An item is 8 bytes, so 3 items fill 24 bytes of the array.
    uint32_t count;
    MsgAuthDistrictItem items[NETCLI_DISTRICTS];
};
struct MsgAuthLoginValues {
    uint32_t id;
    uint32_t transId;
    uint32_t values[2];
    uint32_t error;
};
struct MsgAuthTableEnd {
    uint32_t id;
    uint32_t transId;
    uint32_t values[2];
};
struct MsgAuthPrice {
    uint32_t id;
    uint32_t transId;
    uint32_t values[8];
};
struct MsgAuthQuoteReply {
    uint32_t id;
    uint32_t transId;
    uint32_t idCount;
    // The rooms are 16 entries here, independent of NETCLI_STORE_ITEMS, which sizes the arrays of
    // the request.
    uint32_t productIds[16];
    uint32_t countCount;
    uint32_t counts[16];
};
struct MsgAuthPlayerNotice {
    uint32_t id;
    uint32_t value;
    uint32_t value16;
    uint32_t byte1;
    uint32_t byte2;
    wchar_t name[NETCLI_NAME_CHARS];
};
struct MsgAuthLoginExtra {
    uint32_t id;
    uint32_t transId;
    uint8_t data[12];
};
struct MsgAuthStoreEntry {
    uint32_t id;
    uint32_t transId;
    NetCliStoreEntry entry;
};
struct MsgAuthStoreInfo {
    uint32_t id;
    uint32_t transId;
    uint32_t value;
    uint32_t amount;
    // The three rooms are 40 characters together, or 80 bytes after the four words, 96 bytes in
    // all.
    wchar_t text1[4];
    wchar_t text2[20];
    wchar_t text3[16];
};
