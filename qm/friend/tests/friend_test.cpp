// The friend table as the service's notices and the local lists change it:
// each change raised once, the entries kept in key order, and notices with
// a name or value out of range dropped with a log line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/friend/friendint.h"

namespace {

class Executive : public testing::Environment {
public:
    void SetUp() override { W9xInstall(); }
};
[[maybe_unused]] testing::Environment* const s_executive = testing::AddGlobalTestEnvironment(new Executive);

struct Heard {
    unsigned msg;
    uint32_t id;
    uint32_t oldStatus;
    uint32_t status;
    std::wstring alias;
};
std::vector<Heard> s_heard;

int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case UI_MSG_FRIEND_ADDED: {
        const FriendEntry& e = *(const FriendEntry*)p1;
        s_heard.push_back({hdr->msgId, e.id, 0, e.status, e.alias});
        break;
    }
    case UI_MSG_FRIEND_CHANGED: {
        const FriendChangeNote& n = *(const FriendChangeNote*)p1;
        s_heard.push_back({hdr->msgId, n.entry->id, n.oldStatus, n.status, n.entry->alias});
        break;
    }
    case UI_MSG_FRIEND_REMOVED: s_heard.push_back({hdr->msgId, (uint32_t)(uintptr_t)p1, 0, 0, L""}); break;
    case UI_MSG_FRIEND_RENAMED: {
        const FriendRenameNote& n = *(const FriendRenameNote*)p1;
        s_heard.push_back({hdr->msgId, n.error, 0, 0, n.name});
        break;
    }
    case UI_MSG_FRIEND_FAILED: s_heard.push_back({hdr->msgId, 0, 0, 0, L""}); break;
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

NetCliFriendNotice Notice(uint8_t key, unsigned category, unsigned status, const wchar_t name[],
                          const wchar_t alias[] = L"") {
    NetCliFriendNotice n = {};
    n.value = status | category << 8;
    n.guid[0] = key;
    wcsncpy(n.name1, name, NETCLI_NAME_CHARS);
    wcsncpy(n.name2, alias, NETCLI_NAME_CHARS);
    return n;
}

class Friend : public testing::Test {
protected:
    void SetUp() override {
        s_heard.clear();
        FrameCoreStart(800, 600);
        const FrameId f = FrameCreate(0, 0, 1, Listener, 0);
        ASSERT_TRUE(f);
        for (unsigned m : {UI_MSG_FRIEND_ADDED, UI_MSG_FRIEND_FAILED, UI_MSG_FRIEND_REMOVED, UI_MSG_FRIEND_RENAMED,
                           UI_MSG_FRIEND_CHANGED})
            FrameRegisterBroadcast(f, m);
        FriendStartup();
    }
    void TearDown() override {
        FriendShutdown();
        FrameCoreStop();
    }
    static void Post(const NetCliFriendNotice& n) { FriendOnPosted(NETCLI_RESULT_FRIEND_NOTICE, &n, sizeof(n)); }
};

}  // namespace

// A friend coming online, going offline, moving to the ignored and going:
// the change notes carry the old and the new status.
TEST_F(Friend, TheServicesNoticesChangeTheTable) {
    Post(Notice(9, 1, 0, L"Oswin Reed"));
    Post(Notice(3, 1, 1, L"Mira Thorn", L"Mira"));
    ASSERT_EQ(s_heard.size(), 2u);
    const FriendEntry* mira = FriendFindByName(L"mira thorn");
    ASSERT_TRUE(mira);
    EXPECT_STREQ(mira->alias, L"Mira");
    EXPECT_EQ(FriendFindByName(L"MIRA"), mira);
    EXPECT_EQ(FriendGetCategoryCount(1), 2u);
    unsigned cursor = 0;
    EXPECT_STREQ(FriendFindByKey(&cursor)->characterName, L"Mira Thorn");  // key 3 before key 9
    EXPECT_STREQ(FriendFindByKey(&cursor)->characterName, L"Oswin Reed");
    EXPECT_EQ(FriendFindByKey(&cursor), nullptr);

    const uint32_t oswin = FriendFindByName(L"Oswin Reed")->id;
    Post(Notice(9, 1, 1, L"Oswin Reed"));
    Post(Notice(9, 2, 0, L"Oswin Reed"));
    Post(Notice(9, 0, 0, L"Oswin Reed"));
    ASSERT_EQ(s_heard.size(), 5u);
    EXPECT_EQ(s_heard[2].msg, UI_MSG_FRIEND_CHANGED);
    EXPECT_EQ(s_heard[2].oldStatus, 0u);
    EXPECT_EQ(s_heard[2].status, 1u);
    EXPECT_EQ(s_heard[3].status, 0u);
    EXPECT_EQ(s_heard[4].msg, UI_MSG_FRIEND_REMOVED);
    EXPECT_EQ(s_heard[4].id, oswin);
    EXPECT_EQ(FriendGet(oswin), nullptr);
    EXPECT_EQ(FriendGetCategoryCount(1), 1u);
}

// Names the service sends are held to their field: none, or one that fills
// all 20 characters without its end, is dropped; so are values whose
// category or status is out of range, or that name a local list.
TEST_F(Friend, NoticesOutOfRangeAreDroppedWithALogLine) {
    CLogCapture log;
    NetCliFriendNotice full = Notice(1, 1, 1, L"");
    for (unsigned i = 0; i < NETCLI_NAME_CHARS; ++i)
        full.name1[i] = L'A';
    const NetCliFriendNotice cases[] = {
        Notice(1, 1, 1, L""),
        full,
        Notice(1, 5, 1, L"Late Category"),
        Notice(1, 3, 1, L"Local Category"),
        Notice(1, 1, 5, L"Bad Status"),
    };
    for (const NetCliFriendNotice& n : cases)
        Post(n);
    NetCliFriendNotice high = Notice(1, 1, 1, L"High Bits");
    high.value |= 0x10000;
    Post(high);
    EXPECT_TRUE(s_heard.empty());
    unsigned cursor = 0;
    EXPECT_EQ(FriendFindByKey(&cursor), nullptr);
    EXPECT_EQ(log.Count(L"dropped"), 6u);
    Post(Notice(1, 1, 4, L"Nineteen Characters"));  // 19: the longest name
    EXPECT_EQ(s_heard.size(), 1u);
}

// The local lists answer at once; a name the service then lists leaves them.
TEST_F(Friend, LocalListsAnswerAtOnce) {
    FriendAdd(L"Party Mate", L"Party Mate", 3);
    ASSERT_EQ(s_heard.size(), 1u);
    const uint32_t id = s_heard[0].id;
    FriendMove(id, 4);
    EXPECT_EQ(FriendGet(id)->category, 4u);
    FriendSetAlias(id, L"Mate");
    EXPECT_STREQ(FriendGet(id)->alias, L"Mate");
    ASSERT_EQ(s_heard.size(), 4u);
    EXPECT_EQ(s_heard[3].msg, UI_MSG_FRIEND_RENAMED);
    EXPECT_EQ(s_heard[3].id, 0u);  // no error

    Post(Notice(7, 1, 1, L"Party Mate"));
    ASSERT_EQ(s_heard.size(), 6u);
    EXPECT_EQ(s_heard[4].msg, UI_MSG_FRIEND_REMOVED);
    EXPECT_EQ(s_heard[4].id, id);
    EXPECT_EQ(s_heard[5].msg, UI_MSG_FRIEND_ADDED);
    EXPECT_EQ(FriendGetCategoryCount(4), 0u);

    const uint32_t local = (FriendAdd(nullptr, L"Other", 4), s_heard.back().id);
    FriendRemove(local);
    EXPECT_EQ(s_heard.back().msg, UI_MSG_FRIEND_REMOVED);
    EXPECT_EQ(FriendGet(local), nullptr);
}

// The service's refusal is posted to the chat and raised as a failure; a
// rename's answer changes the alias only when it succeeded.
TEST_F(Friend, RefusalsAndRenames) {
    NetCliFriendResult refused = {};
    refused.error = 12;
    wcscpy(refused.friendName, L"Nobody Here");
    FriendOnPosted(NETCLI_RESULT_FRIEND, &refused, sizeof(refused));
    ASSERT_EQ(s_heard.size(), 1u);
    EXPECT_EQ(s_heard[0].msg, UI_MSG_FRIEND_FAILED);
    NetCliFriendResult done = {};
    FriendOnPosted(NETCLI_RESULT_FRIEND, &done, sizeof(done));
    EXPECT_EQ(s_heard.size(), 1u);  // the notices carry the change

    Post(Notice(3, 1, 1, L"Mira Thorn"));
    NetCliAliasResult alias = {};
    alias.guid[0] = 3;
    wcscpy(alias.name, L"Mira");
    alias.error = 16;
    FriendOnPosted(NETCLI_RESULT_FRIEND_ALIAS, &alias, sizeof(alias));
    EXPECT_STREQ(FriendFindByName(L"Mira Thorn")->alias, L"Mira Thorn");
    alias.error = 0;
    FriendOnPosted(NETCLI_RESULT_FRIEND_ALIAS, &alias, sizeof(alias));
    EXPECT_STREQ(FriendFindByName(L"Mira Thorn")->alias, L"Mira");
    EXPECT_EQ(s_heard.back().msg, UI_MSG_FRIEND_RENAMED);
    EXPECT_EQ(s_heard.back().alias, L"Mira");
    FriendOnPosted(NETCLI_RESULT_FRIEND_ALIAS, &alias, sizeof(alias) - 1);  // short: nothing
    EXPECT_EQ(s_heard.back().msg, UI_MSG_FRIEND_RENAMED);
}

// The service's lists hold as many as the windows let the player add.
TEST_F(Friend, ANewEntryPastAListsSizeIsDropped) {
    CLogCapture log;
    for (unsigned i = 0; i < FRIEND_MAX_IGNORED + 1; ++i) {
        NetCliFriendNotice n = Notice(1, FRIEND_CATEGORY_IGNORED, 1, L"Grub Loud");
        n.guid[1] = (uint8_t)(i + 1);
        Post(n);
    }
    EXPECT_EQ(FriendGetCategoryCount(FRIEND_CATEGORY_IGNORED), FRIEND_MAX_IGNORED);
    EXPECT_EQ(log.Count(L"dropped"), 1u);
}
