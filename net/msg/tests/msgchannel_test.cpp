/*
 * Checks how message definitions are validated, registered and looked up. Valid definitions are
 * measured by the memory their unpacked message needs, and registered tables are read back through
 * an acquired channel. The death tests feed in broken tables and definitions and match the
 * assertion text. Each test that registers uses protocol numbers of its own, because registrations
 * outlast a single call and would otherwise meet each other.
 */
#include <gtest/gtest.h>

#include "net/msg/msgchannel.h"

namespace {

// Nonzero means the message was accepted. No test here dispatches a message; the handler exists
// because registration refuses a null one.
int Ignore(const void*, uintptr_t) {
    return 1;
}

// One byte on the wire, but unpacked into a full dword, so it counts as 4 bytes of memory.
const uint32_t INT1 = MsgField(MSG_FIELD_INT, 0, 1);

}  // namespace

TEST(MsgChannelValidate, MemorySizes) {
    // Entry 0 of a definition is the message id, which itself takes a dword in the unpacked
    // message.
    const uint32_t onlyId[] = {7};
    const uint32_t items[] = {7, MsgField(MSG_FIELD_STRUCT_COUNT, 0, 11), INT1, INT1};
    // 20 characters shifted left by the index 1 give 40 bytes, reserved in full however short the
    // string is.
    const uint32_t string20[] = {7, MsgField(MSG_FIELD_WSTRING, 1, 20)};
    // The sizes add up in order to 61: id 4, then 4, 8, 12, 4 for the 3-byte integer, 5 unpadded
    // bytes, 4 for the element count, and 10 << 1 = 20 for the elements.
    const uint32_t mixed[] = {7,
                              MsgField(MSG_FIELD_DWORD, 0, 0),
                              MsgField(MSG_FIELD_DWORD2, 0, 0),
                              MsgField(MSG_FIELD_DWORD3, 0, 0),
                              MsgField(MSG_FIELD_INT_ALT, 0, 3),
                              MsgField(MSG_FIELD_BYTES, 0, 5),
                              MsgField(MSG_FIELD_VAR_COUNT, 1, 10),
                              MsgField(MSG_FIELD_VAR_BYTES, 0, 0)};
    struct Case {
        const uint32_t* cmds;
        unsigned count;
        unsigned bytes;
    } cases[] = {
        {onlyId, 1, 4},
        {items, 4, 4 + 4 + 12 * 8},  // room for one item more than can arrive
        {string20, 2, 4 + 40},
        {mixed, 8, 4 + 4 + 8 + 12 + 4 + 5 + 4 + 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MsgChannelValidateDef(c.cmds, c.count, 512), c.bytes);
}

TEST(MsgChannel, TablesAreIndexedById) {
    static const uint32_t first[] = {0x10, INT1};
    static const uint32_t last[] = {0x1e, MsgField(MSG_FIELD_WSTRING, 1, 20)};
    static const uint32_t sent[] = {3};
    // Listed with the higher id first, so lookup cannot depend on table order.
    static const MsgRecvDef recv[] = {{last, 2, Ignore}, {first, 2, Ignore}};
    static const MsgSendDef send[] = {{sent, 1}};
    MsgChannelRegister(0x41, 0, send, 1, recv, 2);

    unsigned maxBytes = 0;
    MsgChannel* channel = MsgChannelAcquire(0x41, 0, &maxBytes);
    ASSERT_TRUE(channel);
    // The largest received message sets the size: 4 + 40 for the string message against 4 + 4 for
    // the other.
    EXPECT_EQ(maxBytes, 44u);
    for (unsigned id = 0; id < 0x10; ++id)
        EXPECT_EQ(MsgChannelGetRecvDef(channel, id), nullptr);
    // The same pointer comes back, so the channel refers to the caller's arrays; they are static
    // to outlive it.
    EXPECT_EQ(MsgChannelGetRecvDef(channel, 0x10)->cmds, first);
    EXPECT_EQ(MsgChannelGetRecvDef(channel, 0x11), nullptr);
    EXPECT_EQ(MsgChannelGetRecvDef(channel, 0x1e)->cmds, last);
    EXPECT_EQ(MsgChannelGetRecvDef(channel, 0x1f), nullptr);
    // Ids come off the wire as 16 bits, so the highest one must give null and not stop the
    // program.
    EXPECT_EQ(MsgChannelGetRecvDef(channel, 0xffff), nullptr);
    EXPECT_EQ(MsgChannelGetSendDef(channel, 3)->cmds, sent);

    // Unregistering leaves the channel to the connection that holds it.
    MsgChannelUnregister(0x41, 0);
    EXPECT_EQ(MsgChannelAcquire(0x41, 0, &maxBytes), nullptr);
    // A failed acquire also resets the size, which still held 44 from the first one.
    EXPECT_EQ(maxBytes, 0u);
    EXPECT_EQ(MsgChannelGetRecvDef(channel, 0x10)->cmds, first);
    MsgChannelRelease(channel);
}

TEST(MsgChannel, SeveralModulesShareOneProtocol) {
    static const uint32_t a[] = {1};
    static const uint32_t b[] = {2, INT1};
    static const MsgRecvDef recvA[] = {{a, 1, Ignore}};
    static const MsgRecvDef recvB[] = {{b, 2, Ignore}};
    MsgChannelRegister(0x42, 0, nullptr, 0, recvA, 1);
    MsgChannelRegister(0x42, 0, nullptr, 0, recvB, 1);
    unsigned maxBytes = 0;
    MsgChannel* channel = MsgChannelAcquire(0x42, 0, &maxBytes);
    // The second module's message is the larger one: id 4 plus integer 4.
    EXPECT_EQ(maxBytes, 8u);
    EXPECT_TRUE(MsgChannelGetRecvDef(channel, 1));
    EXPECT_TRUE(MsgChannelGetRecvDef(channel, 2));
    MsgChannelRelease(channel);
    MsgChannelUnregister(0x42, 0);
}

// What a module gets wrong in its tables stops the program at start-up.
TEST(MsgChannelDeath, BadTables) {
    static const uint32_t id5[] = {5};
    // 513 is one byte above the limit for sent fields.
    static const uint32_t big[] = {6, MsgField(MSG_FIELD_BYTES, 0, 513)};
    static const MsgRecvDef dup[] = {{id5, 1, Ignore}, {id5, 1, Ignore}};
    static const MsgRecvDef noHandler[] = {{id5, 1, nullptr}};
    static const MsgSendDef bigSend[] = {{big, 2}};
    static const MsgRecvDef bigRecv[] = {{big, 2, Ignore}};
    // EXPECT_EXIT runs the statement in a child process, so a failed registration leaves nothing
    // behind here and 0x43 can be used again.
    EXPECT_EXIT(MsgChannelRegister(0x43, 0, nullptr, 0, dup, 2), testing::ExitedWithCode(1), "!dst->count");
    EXPECT_EXIT(MsgChannelRegister(0x43, 0, nullptr, 0, noHandler, 1), testing::ExitedWithCode(1),
                "src->dispatch");
    // With key 0 the client sends fields of at most 512 bytes and takes up to 4096.
    EXPECT_EXIT(MsgChannelRegister(0x43, 0, bigSend, 1, nullptr, 0), testing::ExitedWithCode(1),
                "cmdBytes && \\(cmdBytes <= maxFieldBytes\\)");
    // The same 513-byte field is fine in a receive table, where the limit is 4096.
    MsgChannelRegister(0x44, 0, nullptr, 0, bigRecv, 1);
    MsgChannelUnregister(0x44, 0);

    static const uint32_t held[] = {1};
    static const MsgRecvDef heldRecv[] = {{held, 1, Ignore}};
    MsgChannelRegister(0x45, 0, nullptr, 0, heldRecv, 1);
    MsgChannel* channel = MsgChannelAcquire(0x45, 0, nullptr);
    // The acquired channel holds a second reference, and tables may only be added while the
    // registration's own is the sole one.
    EXPECT_EXIT(MsgChannelRegister(0x45, 0, nullptr, 0, heldRecv, 1), testing::ExitedWithCode(1),
                "channel->GetRefCount\\(\\) == 1");
    // No send table was registered, so even id 0 is out of range. Unlike the receive lookup, this
    // one is fatal, as send ids come from the program itself.
    EXPECT_EXIT(MsgChannelGetSendDef(channel, 0), testing::ExitedWithCode(1),
                "messageId < channel->m_sendMsgs.Count\\(\\)");
    MsgChannelRelease(channel);
    MsgChannelUnregister(0x45, 0);
}

TEST(MsgChannelDeath, BadDefinitions) {
    struct Case {
        // Unused slots are zero; count tells the validator where the definition ends.
        uint32_t cmds[4];
        unsigned count;
        // A regular expression matched against the child's error output, hence the escaped
        // brackets. It names the check that must fire, so a definition refused for another reason
        // fails the test. For example, 129 elements shifted by 2 make 516 bytes, above the 512
        // passed in.
        const char* text;
    } cases[] = {
        {{1, MsgField(MSG_FIELD_INT, 0, 5)}, 2, "cmdBytes <= sizeof\\(dword\\)"},
        {{1, MsgField(MSG_FIELD_INT, 0, 0)}, 2, "cmdBytes && "},
        {{1, MsgField(MSG_FIELD_VAR_COUNT, 0, 4)}, 2, "!lastFieldMaxVarBytes"},
        {{1, MsgField(MSG_FIELD_VAR_COUNT, 0, 4), INT1}, 3, "!lastFieldMaxVarBytes"},
        {{1, MsgField(MSG_FIELD_VAR_BYTES, 0, 4)}, 2, "lastFieldMaxVarBytes && "},
        {{1, MsgField(MSG_FIELD_VAR_COUNT, 2, 129), MsgField(MSG_FIELD_VAR_BYTES, 0, 0)}, 3,
         "currFieldMaxVarBytes && "},
        {{1, MsgField(MSG_FIELD_WSTRING, 1, 21)}, 2, "strChars & "},
        {{1, MsgField(MSG_FIELD_WSTRING, 0, 20)}, 2, "MSG_FIELD_INDEX_GET"},
        {{1, MsgField(MSG_FIELD_WSTRING, 1, 258)}, 2, "strChars && "},
        {{1, MsgField(MSG_FIELD_STRUCT_COUNT, 0, 129), INT1}, 3, "structMaxCount && "},
        {{1, MsgField(MSG_FIELD_STRUCT_COUNT, 0, 2), MsgField(MSG_FIELD_STRUCT_COUNT, 0, 2), INT1}, 4,
         "!structCmdStartBytes"},
        {{1, MsgField(MSG_FIELD_STRUCT_COUNT, 0, 2)}, 2, "structItemBytes"},
        {{1, 13}, 2, "No valid case for switch variable 'cmds\\[i\\]'"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(MsgChannelValidateDef(c.cmds, c.count, 512), testing::ExitedWithCode(1), c.text) << c.text;
}
