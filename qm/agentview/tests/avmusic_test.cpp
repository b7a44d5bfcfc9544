// Combat music over the character views and the sound system, on a driven
// clock: the intensity by level and distance against the party's strength,
// when combat music starts and stops, what the music scripts then read, the
// scripts' own end of it, the fixed music states, and a music script of the
// sound tests' machine that plays the combat piece while the state says so.
#include "engine/sound/sndmain.h"
#include "engine/sound/sndmusicint.h"
#include "engine/sound/sndmusictest.h"
#include "engine/sound/sndscriptint.h"
#include "engine/sound/tests/sndasm.h"
#include "engine/sound/tests/sndtest.h"
#include "qm/agentview/avmusic.h"
#include "qm/agentview/tests/avchartest.h"
#include "qm/const/constmusic.h"
#include "qm/const/consttable.h"

namespace {

using namespace avtest;

const uint32_t FRIENDS = 0x66726E64, FOES = 0x656E656D;  // "frnd", "enem"
const uint32_t PLAYER = 7;

// The sound tests' world for one of ours: their clock, recording devices and
// data path, the system started on the audio-library device.
struct SoundWorld : SoundTest {
    void TestBody() override {}
    void Begin() {
        SetUp();
        Start(SND_DEVICE_LIBRARY);
    }
    void End() { TearDown(); }
    using SoundTest::Advance;
};

class AvMusic : public AvCharTest {
protected:
    void SetUp() override {
        AvCharTest::SetUp();
        m_sound.Begin();
        AvSetCamera({-2000, 0, -300}, {-1000, 0, -300});
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, 1);
    }
    void TearDown() override {
        m_sound.End();
        CharCliPlayerClearAll();
        AvCharTest::TearDown();
    }
    AvChar* Char(AgentId id, float x, unsigned level, uint32_t team, uint32_t player = 0) {
        CharDataSetLevel(id, level);
        return MakeChar(id, x, 0, CLASS_PLAIN, player, team);
    }
    // The player (level 5) and foes at 500, 1800 and 2600 from the eye, of
    // levels 10, 10 and 20.
    void Party(unsigned own = 5) {
        Char(1, -2000, own, FRIENDS, PLAYER);
        Char(2, -1500, 10, FOES);
        Char(3, -200, 10, FOES);
        Char(4, 600, 20, FOES);
    }
    // Updates of the views' world, a second at a time by default.
    void Run(float seconds, float step = 1) {
        for (float t = 0; t < seconds - 1e-3f; t += step)
            AvUpdate(step);
    }
    SoundWorld m_sound;
};

// A foe at 1800 counts a third of its level, one at 2600 none; a glowing foe
// counts four times; the party's strength is the player's level, 1 at least.
TEST_F(AvMusic, TheIntensityOfTheFight) {
    Party();
    for (AgentId id : {2u, 3u})
        ASSERT_LT(AvDistanceToEye(AvCharFind(id)->m_position), id == 2 ? 1200 : 2400);
    ASSERT_GT(AvDistanceToEye(AvCharFind(3)->m_position), 1200);
    ASSERT_GT(AvDistanceToEye(AvCharFind(4)->m_position), 2400);
    Run(1);
    EXPECT_FLOAT_EQ(AvMusicGetState().intensity, (10 + 10 / 3) / 5.0f);
    AvCharFind(2)->m_viewFlags |= AV_CHAR_GLOW_ON;
    Run(1);
    EXPECT_FLOAT_EQ(AvMusicGetState().intensity, (40 + 10 / 3) / 5.0f);
    Run(0.5f, 0.5f);  // no measurement within the second
    EXPECT_FLOAT_EQ(AvMusicGetState().check, 0.5f);
}

TEST_F(AvMusic, AWeakPartyDividesByOne) {
    for (unsigned own : {0u, 1u}) {
        SCOPED_TRACE(own);
        for (AgentId id = 1; id <= 4; ++id)
            AvCharRemove(id);
        Party(own);
        Run(1);
        EXPECT_FLOAT_EQ(AvMusicGetState().intensity, 13);
    }
}

// Combat music needs an alert, a recent combat event and an intensity of
// 0.5; it stays while an alert is up or the event is recent, and while the
// fight goes on or the event is less than 5 s old.
TEST_F(AvMusic, StartAndStop) {
    Party();
    ManagerAlertAdd();
    Run(2);
    EXPECT_FALSE(AvMusicGetState().combat);  // the combat timer starts at 30
    EXPECT_EQ(SndGetVariableMusicState(), AV_MUSIC_ZONE_CALM);
    AvMusicResetCombatTimer();
    Run(1);
    ASSERT_TRUE(AvMusicGetState().combat);
    EXPECT_EQ(SndGetVariableMusicState(), AV_MUSIC_ZONE_COMBAT);
    EXPECT_EQ(SndGetVariable(AV_MUSIC_VAR_COMBAT), 1u);
    EXPECT_EQ(SndGetVariable(AV_MUSIC_VAR_GLOW), 0u);
    // The alert goes: combat music stays until the last event is 30 s old.
    ManagerAlertRelease();
    Run(28);
    EXPECT_TRUE(AvMusicGetState().combat);
    Run(1);
    EXPECT_FALSE(AvMusicGetState().combat);
    EXPECT_EQ(SndGetVariableMusicState(), AV_MUSIC_ZONE_CALM);
    EXPECT_EQ(SndGetVariable(AV_MUSIC_VAR_COMBAT), 0u);
    EXPECT_EQ(SndGetVariable(AV_MUSIC_VAR_STRONG), 1u);  // 2.6: a fierce fight
    EXPECT_EQ(SndGetVariable(AV_MUSIC_VAR_GLOW), 0u);

    // Again, with a glowing foe; the foes go: the music ends once the last
    // event is 5 s old, what it tells from that update's measurement.
    ManagerAlertAdd();
    AvMusicResetCombatTimer();
    AvCharFind(2)->m_viewFlags |= AV_CHAR_GLOW_ON;
    Run(1);
    ASSERT_TRUE(AvMusicGetState().combat);
    for (AgentId id : {2u, 3u, 4u})
        AvCharRemove(id);
    Run(3);
    EXPECT_TRUE(AvMusicGetState().combat);
    EXPECT_EQ(AvMusicGetState().intensity, 0);
    Run(1);
    EXPECT_FALSE(AvMusicGetState().combat);
    EXPECT_EQ(SndGetVariable(AV_MUSIC_VAR_STRONG), 0u);
    EXPECT_EQ(SndGetVariable(AV_MUSIC_VAR_GLOW), 0u);  // none near in that update's measurement
    ManagerAlertRelease();
}

// The music stops between two measurements: no glow is told.
TEST_F(AvMusic, TheFlagsComeFromTheSameUpdatesMeasurement) {
    Party();
    AvCharFind(2)->m_viewFlags |= AV_CHAR_GLOW_ON;
    ManagerAlertAdd();
    AvMusicResetCombatTimer();
    Run(1);
    ASSERT_TRUE(AvMusicGetState().combat);
    // Half a second on, the last combat event: the music ends 30 s later,
    // half-way between two measurements.
    AvUpdate(0.5f);
    AvMusicResetCombatTimer();
    ManagerAlertRelease();
    Run(29.5f, 0.5f);
    EXPECT_TRUE(AvMusicGetState().combat);
    AvUpdate(0.5f);
    EXPECT_FALSE(AvMusicGetState().combat);
    EXPECT_NE(AvMusicGetState().check, 0);
    EXPECT_EQ(SndGetVariable(AV_MUSIC_VAR_GLOW), 0u);
}

// The music scripts may end combat music once the fight has died down (0.2).
TEST_F(AvMusic, TheScriptsEndIt) {
    Party();
    ManagerAlertAdd();
    AvMusicResetCombatTimer();
    Run(1);
    ASSERT_TRUE(AvMusicGetState().combat);
    SndTriggerCallback(AV_MUSIC_CALLBACK_END);
    EXPECT_TRUE(AvMusicGetState().combat);  // 2.6 is no quiet
    for (AgentId id : {2u, 3u, 4u})
        AvCharRemove(id);
    Run(1);
    SndTriggerCallback(AV_MUSIC_CALLBACK_END);
    EXPECT_FALSE(AvMusicGetState().combat);
    EXPECT_EQ(SndGetVariableMusicState(), AV_MUSIC_ZONE_CALM);
    ManagerAlertRelease();
}

// In an outpost the intensity is 0: combat music never starts there.
TEST_F(AvMusic, NoneInAnOutpost) {
    AvDestroy();
    MissionCliSetMap(MISSION_MAP_OUTPOST);
    AvInit();
    AvSetCamera({-2000, 0, -300}, {-1000, 0, -300});
    Party();
    ManagerAlertAdd();
    AvMusicResetCombatTimer();
    Run(3);
    EXPECT_FALSE(AvMusicGetState().combat);
    EXPECT_EQ(AvMusicGetState().intensity, 0);
    ManagerAlertRelease();
}

TEST_F(AvMusic, TheFixedStates) {
    ConstTablesReset();
    AvMusicSetState(22);
    EXPECT_EQ(SndGetVariableMusicState(), CONST_MUSIC_ZONE_NONE);
    AvMusicSetState(4);
    EXPECT_EQ(SndGetVariableMusicState(), CONST_MUSIC_ZONE_KEYED);
    EXPECT_EQ(SndGetVariable(SNDVAR_MUSIC_SELECT), ConstMusicStateGet(4).value);
    AvMusicSetState(23);  // past the table: nothing
    EXPECT_EQ(SndGetVariableMusicState(), CONST_MUSIC_ZONE_KEYED);
}

// A music script as the archive's content would hold one: every tenth of a
// second it asks the music state; entering combat it plays the combat piece,
// leaving it the victory piece after a fierce fight, else the calm one.
TEST_F(AvMusic, AMusicScriptFollowsTheState) {
    CSndAsm script;
    script.Sound(L"combat.mp3").Sound(L"victory.mp3").Sound(L"calm.mp3");
    script.Label("loop").Op(SND_OP_PUSH_MUSIC_STATE).Push(AV_MUSIC_ZONE_COMBAT).Op(SND_OP_EQUAL);
    script.Jump(SND_OP_JUMP_ZERO, "calm");
    script.Var(SND_OP_PUSH_VAR, 0).Push(2).Op(SND_OP_EQUAL).Jump(SND_OP_JUMP_NOT_ZERO, "wait");
    script.Push(2).Var(SND_OP_STORE_VAR, 0).Op(SND_OP_POP);
    script.Call(SND_OP_PLAY_MUSIC, {0, 0, 0, 0}).Jump(SND_OP_JUMP, "wait");
    script.Label("calm").Var(SND_OP_PUSH_VAR, 0).Push(2).Op(SND_OP_NOT_EQUAL).Jump(SND_OP_JUMP_NOT_ZERO, "wait");
    script.Push(1).Var(SND_OP_STORE_VAR, 0).Op(SND_OP_POP);
    script.Push((int)AV_MUSIC_VAR_STRONG).Op(SND_OP_GET_GLOBAL).Jump(SND_OP_JUMP_ZERO, "plain");
    script.Call(SND_OP_PLAY_MUSIC, {1, 0, 0, 0}).Jump(SND_OP_JUMP, "wait");
    script.Label("plain").Call(SND_OP_PLAY_MUSIC, {2, 0, 0, 0});
    script.Label("wait").Push(100).Op(SND_OP_WAIT).Jump(SND_OP_JUMP, "loop");
    const HSndScriptCode code = SndAsmCompile(script.Container(), L"combat-music");
    const HSndScriptContext music = SndScriptCreateContext(code, {0, 0, 0}, 0, SND_TYPE_MUSIC);
    // Each second of the world, the script's next run and the piece it asked for.
    auto second = [&] {
        Run(1);
        SndScriptRun(music);
        const wchar_t* name = SndMusicTestName();
        const std::wstring piece = name ? name : L"";
        m_sound.Advance(20);  // the pieces have no files: they go
        return piece;
    };
    Party();
    EXPECT_EQ(second(), L"");
    ManagerAlertAdd();
    AvMusicResetCombatTimer();
    EXPECT_EQ(second(), L"combat.mp3");
    EXPECT_EQ(second(), L"");  // still combat: nothing new
    ManagerAlertRelease();
    for (unsigned i = 0; i < 27; ++i)
        EXPECT_EQ(second(), L"");
    EXPECT_EQ(second(), L"victory.mp3");
    EXPECT_EQ(second(), L"");
    HandleClose(HandleToRec(music));
    HandleClose(HandleToRec(code));
}

}  // namespace
