// The missions' client records: zeros without texts until the tables' file
// names them; damaged tables refused whole.
#include <gtest/gtest.h>

#include "qm/const/constmission.h"
#include "qm/const/tests/consttest.h"

namespace {

class ConstMission : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

// A default record is zero in every word except the two text words, which hold CONST_TEXT_NONE.
// Comparing all the words also catches a stray write to a word no test names.
bool IsDefault(unsigned mission) {
    const ConstMissionClientData& record = ConstMissionGetClientData(mission);
    for (unsigned w = 0; w < CONST_MISSION_WORDS; ++w) {
        const bool text = w == CONST_MISSION_WORD_NAME || w == CONST_MISSION_WORD_DESCRIPTION;
        if (record.words[w] != (text ? CONST_TEXT_NONE : 0))
            return false;
    }
    return true;
}

bool AllDefault() {
    for (unsigned mission = 0; mission < MISSIONS; ++mission)
        if (!IsDefault(mission))
            return false;
    return true;
}

// Sets two words only. MissionsChunk leaves the others 0, including the description, which the
// tests rely on.
const MissionRow s_outpost = {12, {{CONST_MISSION_WORD_FLAGS, CONST_MISSION_FLAG_NO_RETURN}, {CONST_MISSION_WORD_NAME, 500}}};
// Takes the last mission and sets its first and last words, so a wrong record size or offset shows
// at either end.
const MissionRow s_last = {MISSIONS - 1, {{0, 7}, {CONST_MISSION_WORDS - 1, 0xdeadbeef}}};

}  // namespace

TEST_F(ConstMission, WithoutTheTableEveryRecordIsEmpty) {
    EXPECT_TRUE(AllDefault());
    // The mission id is a precondition: the first id past the end stops on an assertion and gets
    // no default record.
    EXPECT_DEATH(ConstMissionGetClientData(MISSIONS), "mission < MISSIONS");
}

TEST_F(ConstMission, RecordsComeFromTheTable) {
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({s_outpost, s_last})}})));
    const ConstMissionClientData& outpost = ConstMissionGetClientData(12);
    EXPECT_EQ(outpost.words[CONST_MISSION_WORD_FLAGS], CONST_MISSION_FLAG_NO_RETURN);
    EXPECT_EQ(outpost.words[CONST_MISSION_WORD_NAME], 500u);
    EXPECT_EQ(outpost.words[CONST_MISSION_WORD_DESCRIPTION], 0u);  // a named record carries its own
    EXPECT_EQ(ConstMissionGetClientData(MISSIONS - 1).words[0], 7u);
    EXPECT_EQ(ConstMissionGetClientData(MISSIONS - 1).words[CONST_MISSION_WORDS - 1], 0xdeadbeefu);
    // Missions the table leaves out keep the defaults; 13 sits right after the named 12, so a
    // record written too far would show here.
    EXPECT_TRUE(IsDefault(0));
    EXPECT_TRUE(IsDefault(13));

    // A second table replaces the first whole.
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({s_last})}})));
    // Mission 12 was in the first table only, so it must fall back to the defaults and not keep
    // its old words.
    EXPECT_TRUE(IsDefault(12));
}

TEST_F(ConstMission, DamagedTablesLeaveTheRecordsAsTheyWere) {
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({s_outpost})}})));
    // Losing a single byte leaves the count right but the last record incomplete.
    Bytes cut = MissionsChunk({s_last});
    cut.pop_back();
    const Bytes damaged[] = {
        Bytes{1, 0},                                   // no count
        MissionsChunk({s_last}, 2),                    // count past the records
        MissionsChunk({}, MISSIONS + 1),               // count past the missions
        cut,                                           // record cut
        MissionsChunk({{MISSIONS, {}}}),               // mission id past the end
        MissionsChunk({s_last, {MISSIONS - 1, {}}}),   // mission repeated
    };
    // Some of these chunks begin with a sound s_last record before the fault. The last mission
    // must still be default afterwards, which shows that nothing is applied until the whole chunk
    // has passed, and mission 12 must keep the name loaded first.
    for (const Bytes& chunk : damaged) {
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, chunk}})));
        EXPECT_EQ(ConstMissionGetClientData(12).words[CONST_MISSION_WORD_NAME], 500u);
        EXPECT_TRUE(IsDefault(MISSIONS - 1));
    }
}
