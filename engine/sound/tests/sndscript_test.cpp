// Sound scripts assembled by the tests: every instruction with its limits,
// and scripts that try to break the machine, which stop with a log line.
#include <climits>
#include <functional>

#include "base/rtl/tests/logcapture.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/sndmusicint.h"
#include "engine/sound/sndmusictest.h"
#include "engine/sound/sndscriptint.h"
#include "engine/sound/sndutility.h"
#include "engine/sound/tests/sndasm.h"
#include "engine/sound/tests/sndtest.h"

namespace {

const int RESULT = 0x1234;  // the sound variable the scripts write their answer to
const int MARKER = 0x5678;  // written by code that must not run

// Most tests assemble bytecode with CSndAsm, let Make compile it into a context and drive that by
// hand with SndScriptRun. Tests that need the scheduler register the container with TestScript
// instead, start it with SndPlay and let time pass. The fixture holds one code handle and one
// context at a time.
class SndScript : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // 300 lies above the 256 instances the engine allows at once, so no category limit refuses
        // a sound in these tests. The other two sections give a script's sound a type and a 3D
        // mode through its category alone.
        LoadCategories(L"[default]\r\nMinSounds=300\r\nMaxSounds=300\r\n"
                       L"[voice]\r\nMinSounds=300\r\nMaxSounds=300\r\nSoundType=4\r\n"
                       L"[near]\r\nMinSounds=300\r\nMaxSounds=300\r\n3DMode=2\r\n");
        Start(SND_DEVICE_LIBRARY);
    }
    void TearDown() override {
        // The context goes before the code it was created over, and both before the base class's
        // TearDown. Tests that start their script through SndPlay alone get here with both members
        // still null.
        HandleCloseSafe(HandleToRec(m_context));
        HandleCloseSafe(HandleToRec(m_code));
        SoundTest::TearDown();
    }
    // A context of its own over the script, not run yet.
    HSndScriptContext Make(const CSndAsm& script, uint32_t flags = 0) {
        // The previous script is released first, so a context returned by an earlier Make is dead
        // after the next one. The fixture keeps both new handles until then; callers must not
        // close what they get.
        HandleCloseSafe(HandleToRec(m_context));
        HandleCloseSafe(HandleToRec(m_code));
        m_code = SndAsmCompile(script.Container());
        m_context = SndScriptCreateContext(m_code, {0, 0, 0}, 0, flags);
        return m_context;
    }
    // Gives the milliseconds until the script wants to run again, or 0 when it has ended. The
    // context stays in m_context, so a test can go on with SndScriptRun(m_context) from where this
    // run stopped.
    unsigned RunOnce(const CSndAsm& script, uint32_t flags = 0) { return SndScriptRun(Make(script, flags)); }
    // The instance playing the test's sound "hit", the script's child.
    static const SndInfo* Child() {
        // New instances join behind older ones, so the head is the script's first sound that still
        // exists. The result points into the live instance: fetch it again after a run that may
        // have deleted the sound.
        const CSoundImp* sound = TestEntry(L"hit")->m_instances.Head();
        return sound ? &sound->GetInfo() : nullptr;
    }
    static void Close(HSound handle) { HandleClose(HandleToRec(handle)); }
    void ClearChildren() {
        // Stopping the script comes first, so that it cannot start more; sounds that outlive the
        // stop are then deleted. Delete takes the instance out of the list, which is what ends the
        // loop. A sound left behind would be the head that the next case reads.
        SndScriptStop(m_context, 0);
        while (CSoundImp* sound = TestEntry(L"hit")->m_instances.Head())
            sound->Delete();
    }

    HSndScriptCode m_code = nullptr;
    HSndScriptContext m_context = nullptr;
};

// Expects the answer on top of the stack. SET_GLOBAL takes the key from the top and the value
// beneath it, so pushing RESULT last is enough, and the stack ends one value lower than before.
CSndAsm& Store(CSndAsm& script) {
    return script.Push(RESULT).Op(SND_OP_SET_GLOBAL);
}

// The stack machine: each case leaves one value, which the script stores.
TEST_F(SndScript, InstructionsComputeTheirKnownAnswers) {
    // 0xA has bits 1 and 3 set. TEST_MUSIC_BIT answers with the masked bit and not with 1: bit 3
    // gives 8, bit 33 wraps to bit 1 and gives 2, and the clear bit 0 gives 0.
    SndSetMusicState(4, 0xA);
    SndSetVariable(0x99, 31);
    // Operands are pushed from left to right, so 7, 5, SUB is 7 - 5 = 2. STORE_VAR leaves its
    // value on the stack, hence the POP before the variable is read back. In the jump cases the
    // condition is consumed: a taken jump leaves the 1 as it was, one not taken adds 2 and leaves
    // 3.
    const struct {
        const char* name;
        std::function<void(CSndAsm&)> body;
        int expected;
        uint32_t flags;
    } cases[] = {
        {"add", [](CSndAsm& a) { a.Push(7).Push(5).Op(SND_OP_ADD); }, 12, 0},
        {"add wraps", [](CSndAsm& a) { a.Push(INT_MAX).Push(1).Op(SND_OP_ADD); }, INT_MIN, 0},
        {"sub", [](CSndAsm& a) { a.Push(7).Push(5).Op(SND_OP_SUB); }, 2, 0},
        {"less", [](CSndAsm& a) { a.Push(-1).Push(1).Op(SND_OP_LESS); }, 1, 0},
        {"not less", [](CSndAsm& a) { a.Push(5).Push(3).Op(SND_OP_LESS); }, 0, 0},
        {"equal", [](CSndAsm& a) { a.Push(4).Push(4).Op(SND_OP_EQUAL); }, 1, 0},
        {"not equal", [](CSndAsm& a) { a.Push(4).Push(4).Op(SND_OP_NOT_EQUAL); }, 0, 0},
        {"variables", [](CSndAsm& a) { a.Push(9).Var(SND_OP_STORE_VAR, 31).Op(SND_OP_POP).Var(SND_OP_PUSH_VAR, 31); },
         9, 0},
        {"pop", [](CSndAsm& a) { a.Push(1).Push(2).Op(SND_OP_POP); }, 1, 0},
        {"local", [](CSndAsm& a) { a.Call(SND_OP_SET_LOCAL, {77, 5}).Push(77).Op(SND_OP_GET_LOCAL); }, 5, 0},
        {"missing local", [](CSndAsm& a) { a.Push(78).Op(SND_OP_GET_LOCAL); }, 0, 0},
        {"global", [](CSndAsm& a) { a.Push(0x99).Op(SND_OP_GET_GLOBAL); }, 31, 0},
        {"music state", [](CSndAsm& a) { a.Op(SND_OP_PUSH_MUSIC_STATE); }, 4, 0},
        {"music select", [](CSndAsm& a) { a.Op(SND_OP_PUSH_MUSIC_SELECT); }, 0xA, 0},
        {"music bit", [](CSndAsm& a) { a.Push(3).Op(SND_OP_TEST_MUSIC_BIT); }, 8, 0},
        {"music bit mod 32", [](CSndAsm& a) { a.Push(33).Op(SND_OP_TEST_MUSIC_BIT); }, 2, 0},
        {"music bit clear", [](CSndAsm& a) { a.Push(0).Op(SND_OP_TEST_MUSIC_BIT); }, 0, 0},
        {"important", [](CSndAsm& a) { a.Op(SND_OP_PUSH_IMPORTANT); }, 0x2000, SND_FLAG_IMPORTANT},
        {"not important", [](CSndAsm& a) { a.Op(SND_OP_PUSH_IMPORTANT); }, 0, SND_FLAG_LOOPING},
        {"jump zero taken",
         [](CSndAsm& a) { a.Push(1).Push(0).Jump(SND_OP_JUMP_ZERO, "x").Push(2).Op(SND_OP_ADD).Label("x"); }, 1, 0},
        {"jump zero not taken",
         [](CSndAsm& a) { a.Push(1).Push(3).Jump(SND_OP_JUMP_ZERO, "x").Push(2).Op(SND_OP_ADD).Label("x"); }, 3, 0},
        {"jump not zero",
         [](CSndAsm& a) { a.Push(1).Push(3).Jump(SND_OP_JUMP_NOT_ZERO, "x").Push(2).Op(SND_OP_ADD).Label("x"); }, 1,
         0},
        {"jump", [](CSndAsm& a) { a.Push(1).Jump(SND_OP_JUMP, "x").Push(2).Op(SND_OP_ADD).Label("x"); }, 1, 0},
        {"random other of one", [](CSndAsm& a) { a.Call(SND_OP_RANDOM_OTHER, {5, 5, 5}); }, 5, 0},
        {"check range", [](CSndAsm& a) { a.Push(6).Call(SND_OP_CHECK_RANGE, {4}); }, 6, 0},
    };
    for (const auto& c : cases) {
        // A value that no case expects, so that an answer of 0 must have been written by this
        // script and cannot be left over from the case before.
        SndSetVariable(RESULT, 0xdead);
        CSndAsm script;
        c.body(script);
        Store(script);
        // Store needs a value to take, so a body that left the stack empty would stop with an
        // underflow and RESULT would keep 0xdead. That is why the answer is checked as well as the
        // return of 0, which a broken script gives too.
        EXPECT_EQ(0u, RunOnce(script, c.flags)) << c.name;
        EXPECT_EQ((unsigned)c.expected, SndGetVariable(RESULT)) << c.name;
    }
}

TEST_F(SndScript, RandomValuesStayInTheirRangeAndFollowTheSeed) {
    // The same seed draws the same values.
    CSndAsm draw;
    Store(draw.Call(SND_OP_RANDOM, {0, 1000000}));
    unsigned drawn[2];
    for (unsigned& value : drawn) {
        // Seeding comes right before the run, as each draw moves the generator on. Both passes
        // compile the same script anew, so the seed is what makes the two values equal.
        SndScriptSeedRandom(7);
        RunOnce(draw);
        value = SndGetVariable(RESULT);
    }
    EXPECT_EQ(drawn[0], drawn[1]);

    for (int i = 0; i < 50; ++i) {
        CSndAsm script;
        // The bounds come in falling order on purpose: 9 and 2 mean the range 2 to 9. This value
        // is overwritten by the next Store, so the 4 checked below is the answer of RANDOM_OTHER,
        // which draws from 3 to 4 but not 3.
        Store(script.Call(SND_OP_RANDOM, {9, 2}));
        Store(script.Call(SND_OP_RANDOM_OTHER, {3, 4, 3}));  // two values: always the other one
        // INT_MIN to INT_MAX holds 2^32 values, one more than a 32-bit unsigned can count, so a
        // plain width of the range would come out as 0. The value is popped since just the end of
        // the run matters.
        script.Call(SND_OP_RANDOM, {INT_MIN, INT_MAX}).Op(SND_OP_POP);  // the whole range draws too
        EXPECT_EQ(0u, RunOnce(script));
        EXPECT_EQ(4u, SndGetVariable(RESULT));
    }
    for (int i = 0; i < 50; ++i) {
        CSndAsm script;
        Store(script.Call(SND_OP_RANDOM, {9, 2}));
        RunOnce(script);
        const int value = (int)SndGetVariable(RESULT);
        EXPECT_GE(value, 2);
        EXPECT_LE(value, 9);
        // Appended to the script that has already run, so the second run draws from 2 to 9 again
        // and then overwrites RESULT with a value from 3 to 7 other than 7.
        Store(script.Call(SND_OP_RANDOM_OTHER, {7, 3, 7}));
        RunOnce(script);
        EXPECT_NE(7u, SndGetVariable(RESULT));
        EXPECT_GE((int)SndGetVariable(RESULT), 3);
    }
}

// Hostile scripts stop where they break, say so in the log, and run nothing after.
TEST_F(SndScript, BrokenScriptsStopWithALogLine) {
    // The offset in a log line is the byte position of the failing instruction. A push takes five
    // bytes and a plain instruction one, so after push, pop, push the wait sits at 5 + 1 + 5 = 11.
    // The extra pushes in front of some cases move that offset, which shows that it is counted and
    // not fixed.
    const struct {
        const char* name;
        std::function<void(CSndAsm&)> body;
        unsigned wait;
        const wchar_t* logged;
    } cases[] = {
        {"wait 0", [](CSndAsm& a) { a.Push(0).Op(SND_OP_WAIT); }, 1, L"at 5: value out of range"},
        {"wait too long", [](CSndAsm& a) { a.Push(1).Op(SND_OP_POP).Push(300001).Op(SND_OP_WAIT); }, 1,
         L"at 11: value out of range"},
        {"underflow", [](CSndAsm& a) { a.Op(SND_OP_POP); }, 0, L"at 0: stack underflow"},
        {"underflow of a top", [](CSndAsm& a) { a.Push(1).Op(SND_OP_ADD); }, 0, L"at 5: stack underflow"},
        {"overflow",
         [](CSndAsm& a) {
             // One push more than the stack holds. 32 pushes of five bytes fill bytes 0 to 159, so
             // the one that overflows is at 160; changing SND_SCRIPT_STACK changes this offset
             // too.
             for (unsigned i = 0; i <= SND_SCRIPT_STACK; ++i)
                 a.Push(1);
         },
         0, L"at 160: stack overflow"},
        {"variable 32", [](CSndAsm& a) { a.Var(SND_OP_PUSH_VAR, 32); }, 0, L"at 0: no such variable"},
        {"opcode 48", [](CSndAsm& a) { a.Push(1).Byte(SND_OPS); }, 0, L"at 5: no such instruction"},
        {"sound out of the list", [](CSndAsm& a) { a.Push(1).Push(3).Op(SND_OP_PLAY); }, 0, L"at 10: no such sound"},
        {"pitch too high",
         [](CSndAsm& a) {
             // Five pushes take 25 bytes and the push of 201 another five, which puts SET_PITCH at
             // 30. The pitch is a percentage, as 150 becomes 1.5 in the settings test.
             for (int i = 0; i < 5; ++i)
                 a.Push(1);
             a.Push(201).Op(SND_OP_SET_PITCH);
         },
         0, L"at 30: value out of range"},
        {"volume key too loud", [](CSndAsm& a) { a.Push(2).Call(SND_OP_VOLUME_KEY, {1, 100}); }, 0,
         L"at 15: value out of range"},
        {"no such type", [](CSndAsm& a) { a.Push(1).Call(SND_OP_FADE_TYPE, {9, 50, 100}); }, 0,
         L"at 20: value out of range"},
        {"no such scale", [](CSndAsm& a) { a.Push(1).Push(2).Call(SND_OP_FADE_TYPE, {1, 150, 100}); }, 0,
         L"at 25: value out of range"},
        {"occlusion above 1", [](CSndAsm& a) { a.Call(SND_OP_FADE_OCCLUSION, {101, 100}); }, 0,
         L"at 10: value out of range"},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        CSndAsm script;
        c.body(script);
        // Follows the broken instruction in each case. If the machine skipped a bad instruction
        // instead of ending, the marker would be written in the first run or the second.
        script.Push(1).Push(MARKER).Op(SND_OP_SET_GLOBAL);
        SndSetVariable(MARKER, 0);
        // A bad wait still returns 1 from the run that meets it, and the script turns out to be
        // over at the next run. The other errors return 0 at once.
        EXPECT_EQ(c.wait, RunOnce(script)) << c.name;
        EXPECT_TRUE(log.Saw(c.logged)) << c.name;
        EXPECT_EQ(0u, SndScriptRun(m_context)) << c.name;  // it stays ended
        EXPECT_EQ(0u, SndGetVariable(MARKER)) << c.name;
    }
    // Code that ends early or jumps away simply ends.
    CSndAsm cut;
    std::vector<uint8_t> bytes = cut.Push(1).Push(MARKER).Op(SND_OP_SET_GLOBAL).Code();
    // Seven bytes hold the first push whole, then the opcode of the second and one byte of its
    // operand. The instruction at 5 needs the bytes up to 9, so it has to be refused before its
    // operand is read.
    bytes.resize(7);  // the second push loses two of its bytes; the added end byte is one of them
    CSndAsm truncated;
    for (uint8_t b : bytes)
        truncated.Byte(b);
    CLogCapture log;
    EXPECT_EQ(0u, RunOnce(truncated));
    EXPECT_TRUE(log.Saw(L"at 5: instruction past the end"));
    CSndAsm away;
    // A target beyond the code ends the script with 0, like reaching the end. The marker is still
    // 0 from the last case above, so a jump that was ignored would show.
    EXPECT_EQ(0u, RunOnce(away.JumpTo(SND_OP_JUMP, 0xFFFF).Push(1).Push(MARKER).Op(SND_OP_SET_GLOBAL)));
    EXPECT_EQ(0u, SndGetVariable(MARKER));
}

// Containers from outside: missing, cut and odd chunks compile to what is
// there, and what is missing plays nothing.
TEST_F(SndScript, BrokenContainersCompileToWhatIsThere) {
    CSndAsm script;
    // The empty name has to keep its place in the list: "other" is sound 2 because of it. If the
    // compiler dropped empty names, the script would ask for a sound past the end and start
    // nothing.
    script.Sound(L"hit").Sound(L"").Sound(L"other").Push(2).Op(SND_OP_PLAY);
    const std::vector<uint8_t> whole = script.Container();
    std::vector<uint8_t> cut = whole;
    // The code is the last chunk of the container, so taking three bytes off the end leaves the
    // names whole and the code shorter than its stated size.
    cut.resize(cut.size() - 3);  // the code chunk runs past the end: left out
    std::vector<uint8_t> odd = CSndAsm().Container(false, false);
    const uint8_t oddNames[] = {1, 0, 0, 0, 5, 0, 0, 0, 'h', 0, 0, 0, 'x'};  // one name and half a character
    odd.insert(odd.end(), oddNames, oddNames + sizeof(oddNames));
    const struct {
        const char* name;
        std::vector<uint8_t> container;
        unsigned played;  // sounds started
    } cases[] = {
        {"whole", whole, 1},
        {"no names", script.Container(false, true), 0},
        {"no code", script.Container(true, false), 0},
        {"nothing", script.Container(false, false), 0},
        {"cut", cut, 0},
        {"odd names", odd, 0},
    };
    // These handles are made here and not by Make, so each case closes its own. PlayingCount
    // covers the whole device, and a one-shot plays on after its script is closed, so "other" is
    // emptied before the next case counts.
    for (const auto& c : cases) {
        HSndScriptCode code = SndAsmCompile(c.container);
        HSndScriptContext context = SndScriptCreateContext(code, {0, 0, 0}, 0, 0);
        SndScriptRun(context);
        EXPECT_EQ(c.played, m_library.PlayingCount()) << c.name;
        HandleClose(HandleToRec(context));
        HandleClose(HandleToRec(code));
        while (CSoundImp* sound = TestEntry(L"other")->m_instances.Head())
            sound->Delete();
    }
}

// 499 instructions at most in one run: a loop of 7 stores 71 times and is stopped.
TEST_F(SndScript, ALoopWithoutAWaitIsStoppedAfter499Instructions) {
    CSndAsm script;
    // The seven are push variable, push 1, add, store variable, push RESULT, set global and jump.
    // 71 passes take 497 instructions and the limit falls two into the next pass, before it can
    // store 72. Each pass leaves the stack as it found it, so the limit is reached and not a stack
    // overflow.
    script.Label("loop").Var(SND_OP_PUSH_VAR, 0).Push(1).Op(SND_OP_ADD).Var(SND_OP_STORE_VAR, 0);
    Store(script).Jump(SND_OP_JUMP, "loop");
    CLogCapture log;
    EXPECT_EQ(0u, RunOnce(script));
    EXPECT_EQ(71u, SndGetVariable(RESULT));
    EXPECT_TRUE(log.Saw(L"499 instructions without a wait"));
    EXPECT_EQ(0u, SndScriptRun(m_context));
    EXPECT_EQ(71u, SndGetVariable(RESULT));

    // With a wait in the loop it runs on, 1 ms at a time.
    CSndAsm waiting;
    waiting.Label("loop").Var(SND_OP_PUSH_VAR, 0).Push(1).Op(SND_OP_ADD).Var(SND_OP_STORE_VAR, 0);
    Store(waiting).Push(1).Op(SND_OP_WAIT).Jump(SND_OP_JUMP, "loop");
    Make(waiting);
    // Nine instructions a pass make some 5400 over the 600 runs, far above the limit, so the count
    // must start anew with each run. The context is made once: variable 0 has to live on from run
    // to run for RESULT to reach 600.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(1u, SndScriptRun(m_context));
    EXPECT_EQ(600u, SndGetVariable(RESULT));
}

// What a script can make grow is bounded: locals, envelope keys and the sound variables.
TEST_F(SndScript, GrowthIsBounded) {
    // What lies on top of the stack matters here. SET_LOCAL and SET_GLOBAL take their key from the
    // top, and VOLUME_KEY its value with the time beneath. So the growing variable is the time of
    // the envelope keys while their value stays 0, which is in range.
    const struct {
        const char* name;
        std::function<void(CSndAsm&)> grow;  // one entry keyed or timed by variable 0
        const wchar_t* logged;
    } cases[] = {
        {"locals", [](CSndAsm& a) { a.Var(SND_OP_PUSH_VAR, 0).Var(SND_OP_PUSH_VAR, 0).Op(SND_OP_SET_LOCAL); },
         L"too many local values"},
        {"envelope keys", [](CSndAsm& a) { a.Var(SND_OP_PUSH_VAR, 0).Push(0).Op(SND_OP_VOLUME_KEY); },
         L"too many envelope keys"},
        {"sound variables",
         [](CSndAsm& a) {
             a.Var(SND_OP_PUSH_VAR, 0).Var(SND_OP_PUSH_VAR, 0).Push(0x100000).Op(SND_OP_ADD).Op(SND_OP_SET_GLOBAL);
         },
         L"too many sound variables"},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        // Twenty entries a run, the counter in variable 0, the batch in variable 1.
        CSndAsm script;
        script.Label("loop");
        c.grow(script);
        // Moves on to an entry not used before; the same key twice would replace an entry instead
        // of adding one. STORE_VAR keeps its value on the stack, so without the POP the loop would
        // end in a stack overflow.
        script.Var(SND_OP_PUSH_VAR, 0).Push(1).Op(SND_OP_ADD).Var(SND_OP_STORE_VAR, 0).Op(SND_OP_POP);
        // The batch of 20 keeps a run below the 499 instructions: the longest body makes 17 a
        // pass, so 340 for the batch and a few to wait and jump back. A larger batch could end the
        // script for the wrong reason.
        script.Var(SND_OP_PUSH_VAR, 1).Push(1).Op(SND_OP_ADD).Var(SND_OP_STORE_VAR, 1).Push(20).Op(SND_OP_LESS);
        script.Jump(SND_OP_JUMP_NOT_ZERO, "loop");
        script.Push(0).Var(SND_OP_STORE_VAR, 1).Op(SND_OP_POP).Push(1).Op(SND_OP_WAIT).Jump(SND_OP_JUMP, "loop");
        Make(script);
        unsigned runs = 0;
        // The run that hits the bound returns 0 and ends the loop. 100 runs add at most 2000
        // entries, so a bound raised above that needs more runs here.
        while (runs < 100 && SndScriptRun(m_context))
            ++runs;
        EXPECT_LT(runs, 100u) << c.name;  // it ended
        EXPECT_TRUE(log.Saw(c.logged)) << c.name;
    }
}

TEST_F(SndScript, APlayedOneShotKeepsTheScriptUntilItEnds) {
    CSndAsm script;
    script.Sound(L"hit").Push(0).Op(SND_OP_PLAY);
    // The code is at its end after the play, yet the run asks to be called again in 100 ms,
    // because the sound it started is still alive.
    EXPECT_EQ(100u, RunOnce(script));
    ASSERT_EQ(1u, m_library.PlayingCount());
    EXPECT_EQ(100u, SndScriptRun(m_context));
    // Clearing the flag stands for the device reaching the end of the sound. The instance remains
    // until a later frame notices, which is why time has to pass before the script can report its
    // end. Released sounds leave null entries in the list.
    for (CRecordDevice::Sound* sound : m_library.m_sounds)
        if (sound)
            sound->playing = false;
    Advance(20);  // reaped
    EXPECT_EQ(0u, SndScriptRun(m_context));

    // Through an instance: the scheduler deletes it once the run says 0.
    TestScript(L"amb", script.Container());
    HSound amb = SndPlay(L"amb", SND_TYPE_EFFECT);
    // Counter 2 is the number of running scripts. It rises with SndPlay itself, while the script's
    // first run comes in the Advance below.
    EXPECT_EQ(1u, SndGetDeviceCounter(2));
    Advance(20);
    EXPECT_TRUE(SndIsPlaying(amb));
    for (CRecordDevice::Sound* sound : m_library.m_sounds)
        if (sound && sound->playing)
            sound->playing = false;
    // Long enough for the ended sound to be reaped and for the script's next look at it, which may
    // be up to 100 ms away.
    Run(200);
    EXPECT_FALSE(SndIsPlaying(amb));
    EXPECT_EQ(0u, SndGetDeviceCounter(2));
    Close(amb);
}

// How the next sound plays: each setting, and the flags' return after each play.
TEST_F(SndScript, SettingsShapeTheNextSound) {
    const unsigned VOICE = SndCategoryKey(L"voice");
    const unsigned NEAR = SndCategoryKey(L"near");
    // All bits of flagsOn must be set on the first sound and all bits of flagsOff clear. A null
    // check means that the flags say enough. Scripts give integers that the engine scales: pan -50
    // becomes -0.5, pitch 150 becomes 1.5 and distance 10 becomes 120 units.
    const struct {
        const char* name;
        std::function<void(CSndAsm&)> set;
        uint32_t flagsOn, flagsOff;
        std::function<bool(const SndInfo&)> check;
    } cases[] = {
        // Without a distance of its own the sound plays at the default one.
        {"3d", [](CSndAsm& a) { a.Push(1).Op(SND_OP_SET_3D); }, SND_FLAG_3D, SND_FLAG_MOVING | SND_FLAG_DISTANCE,
         nullptr},
        {"3d moving", [](CSndAsm& a) { a.Push(2).Op(SND_OP_SET_3D); }, SND_FLAG_3D | SND_FLAG_MOVING, 0, nullptr},
        {"3d other", [](CSndAsm& a) { a.Push(3).Op(SND_OP_SET_3D).Push(-1).Op(SND_OP_SET_3D); }, 0, SND_FLAG_3D,
         nullptr},
        {"pan then 3d", [](CSndAsm& a) { a.Push(-50).Op(SND_OP_SET_PAN).Push(1).Op(SND_OP_SET_3D); }, SND_FLAG_PAN,
         SND_FLAG_3D, [](const SndInfo& i) { return i.pan == -0.5f; }},
        {"volume", [](CSndAsm& a) { a.Push(50).Op(SND_OP_SET_VOLUME); }, SND_FLAG_VOLUME, 0,
         [](const SndInfo& i) { return i.volume == VolumeToMillibels(0.5f); }},
        {"quiet volume", [](CSndAsm& a) { a.Push(0).Op(SND_OP_SET_VOLUME); }, SND_FLAG_VOLUME, 0,
         [](const SndInfo& i) { return i.volume == SND_MILLIBELS_SILENT; }},
        {"millibels", [](CSndAsm& a) { a.Push(-1234).Op(SND_OP_SET_VOLUME_MB); }, SND_FLAG_VOLUME, 0,
         [](const SndInfo& i) { return i.volume == -1234; }},
        {"pitch", [](CSndAsm& a) { a.Push(150).Op(SND_OP_SET_PITCH); }, SND_FLAG_PITCH, 0,
         [](const SndInfo& i) { return i.pitch == 1.5f; }},
        {"loop for a time", [](CSndAsm& a) { a.Push(700).Op(SND_OP_SET_LOOP); }, SND_FLAG_LOOP_COUNT, SND_FLAG_LOOPING,
         [](const SndInfo& i) { return i.loopTime == 700; }},
        {"loop", [](CSndAsm& a) { a.Push(0).Op(SND_OP_SET_LOOP); }, SND_FLAG_LOOPING, SND_FLAG_LOOP_COUNT, nullptr},
        {"distance", [](CSndAsm& a) { a.Push(10).Op(SND_OP_SET_DISTANCE).Push(1).Op(SND_OP_SET_3D); },
         SND_FLAG_DISTANCE, 0,
         [](const SndInfo& i) { return i.distance == 120.0f; }},
        {"filter", [](CSndAsm& a) { a.Op(SND_OP_SET_FILTER); }, SND_FLAG_FILTER, 0, nullptr},
        {"category", [VOICE](CSndAsm& a) { a.Push((int)VOICE).Op(SND_OP_SET_CATEGORY); },
         SND_FLAG_CATEGORY | SND_TYPE_DIALOG, 0, [VOICE](const SndInfo& i) { return i.category == VOICE; }},
        {"category's 3d mode", [NEAR](CSndAsm& a) { a.Push((int)NEAR).Op(SND_OP_SET_CATEGORY); },
         SND_FLAG_3D | SND_FLAG_MOVING, 0, nullptr},
    };
    for (const auto& c : cases) {
        CSndAsm script;
        script.Sound(L"hit");
        c.set(script);
        // The setting is made once and the sound played twice, with a wait between the two so that
        // the first instance can be looked at before the second exists.
        script.Push(0).Op(SND_OP_PLAY).Push(10).Op(SND_OP_WAIT).Push(0).Op(SND_OP_PLAY);
        Make(script, SND_FLAG_IMPORTANT);
        SndScriptRun(m_context);
        const SndInfo* first = Child();
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(c.flagsOn, first->flags & c.flagsOn) << c.name;
        EXPECT_EQ(0u, first->flags & c.flagsOff) << c.name;
        EXPECT_TRUE(first->flags & SND_FLAG_IMPORTANT) << c.name;  // the creator's flags pass on
        EXPECT_TRUE(!c.check || c.check(*first)) << c.name;
        // The next play starts from the initial flags.
        SndScriptRun(m_context);
        // The second play follows the first in the list. Its flags are compared whole and not by
        // mask, so a setting that leaked out of the first play shows up whatever bit it uses.
        const CSoundImp* second = TestEntry(L"hit")->m_instances.Next(TestEntry(L"hit")->m_instances.Head());
        ASSERT_TRUE(second) << c.name;
        EXPECT_EQ(SND_TYPE_EFFECT | SND_FLAG_IMPORTANT | SND_FLAG_COUNTED | SND_FLAG_CATEGORY, second->GetInfo().flags)
            << c.name;
        ClearChildren();
    }
}

TEST_F(SndScript, EnvelopeKeysStartAtZeroAndNeverGoBack) {
    CSndAsm script;
    script.Sound(L"hit");
    // The first key makes two, -1000 at 0 and -1000 at 200. The second key lies at 100, before the
    // last one, and is dropped. The third is added at 300, which gives the three keys counted
    // below.
    script.Call(SND_OP_VOLUME_KEY, {-1000, 200}).Call(SND_OP_VOLUME_KEY, {-500, 100});
    script.Call(SND_OP_VOLUME_KEY, {-2000, 300});
    script.Call(SND_OP_PITCH_KEY, {150, 0}).Call(SND_OP_PAN_KEY, {-100, 50});
    script.Push(0).Op(SND_OP_PLAY).Push(0).Op(SND_OP_PLAY);
    RunOnce(script);
    const CSoundImp* first = TestEntry(L"hit")->m_instances.Head();
    ASSERT_TRUE(first);
    // A copy, because Step moves the envelope's clock on and the instance's own must stay as it
    // is. The steps add up: 100 is still on the flat part, and 150 more makes 250, halfway from
    // -1000 at 200 to -2000 at 300, so -1500.
    SndInfo info = first->GetInfo();
    EXPECT_TRUE(info.flags & SND_FLAG_VOLUME_ENVELOPE);
    EXPECT_EQ(3u, info.volumeEnvelope.KeyCount());
    EXPECT_EQ(-1000, info.volume);  // the key at 0 holds the first key's value
    EXPECT_EQ(-1000, info.volumeEnvelope.Step(100));
    EXPECT_EQ(-1500, info.volumeEnvelope.Step(150));
    // A first key at time 0 is itself the start, so no second key is made; the pan key at 50 gets
    // one put in front of it.
    EXPECT_EQ(1u, info.pitchEnvelope.KeyCount());
    EXPECT_EQ(2u, info.panEnvelope.KeyCount());
    // The envelopes went with the first play.
    const CSoundImp* second = TestEntry(L"hit")->m_instances.Next(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(0u, second->GetInfo().volumeEnvelope.KeyCount());
    EXPECT_FALSE(second->GetInfo().flags & SND_FLAG_ENVELOPES);
}

// A script started for a sound without handle never loops its sounds for ever.
TEST_F(SndScript, ALoopNeedsAHandle) {
    CSndAsm script;
    script.Sound(L"hit").Push(0).Op(SND_OP_SET_LOOP).Push(0).Op(SND_OP_PLAY);
    // Nobody could stop an endless sound that has no handle, so the request to loop is dropped and
    // the sound plays once. Below, SND_FLAG_NO_HANDLE on the sound that owns the script has the
    // same effect without this flag being passed.
    RunOnce(script, SND_FLAG_NO_LOOP);
    ASSERT_TRUE(Child());
    EXPECT_FALSE(Child()->flags & SND_FLAG_LOOPING);
    ClearChildren();
    TestScript(L"amb", script.Container());
    HSound amb = SndPlay(L"amb", SND_TYPE_EFFECT | SND_FLAG_NO_HANDLE);
    EXPECT_FALSE(amb);
    Advance(20);
    ASSERT_TRUE(Child());
    EXPECT_FALSE(Child()->flags & SND_FLAG_LOOPING);
}

TEST_F(SndScript, TheContextAnswersItsSound) {
    CSndAsm script;
    // Mode 2 makes the child a moving 3D sound, without which moving the owner could not shift it.
    // The script reads its local 5 in the very first run, so the test has to set that between
    // SndPlay3d and the first Advance.
    script.Sound(L"hit").Push(2).Op(SND_OP_SET_3D).Push(0).Op(SND_OP_PLAY).Push(7).Op(SND_OP_SET_ENVIRONMENT);
    script.Push(5).Op(SND_OP_GET_LOCAL).Push(RESULT).Op(SND_OP_SET_GLOBAL);
    // The long wait keeps the script alive after it has written the marker, so that SndStopFade at
    // the end still has something to stop. It must stay below the limit of 300 seconds.
    script.Op(SND_OP_WAIT_SOUNDS).Push(1).Push(MARKER).Op(SND_OP_SET_GLOBAL).Push(100000).Op(SND_OP_WAIT);
    TestScript(L"amb", script.Container());
    SndSetVariable(MARKER, 0);
    HSound amb = SndPlay3d(L"amb", SND_TYPE_EFFECT | SND_FLAG_MOVING, {0, 0, 0}, 100);
    SndSetScriptVariable(amb, 5, 42);
    TestEntry(L"hit")->m_level = 0.25f;
    Advance(20);
    EXPECT_EQ(42u, SndGetVariable(RESULT));
    const HSndScriptContext context = SoundOf(amb)->GetScriptContext();
    EXPECT_EQ(7, SndScriptGetEnvCode(context));
    EXPECT_EQ(0u, SndScriptTakeEnvSignal(context));  // the scheduler took it
    EXPECT_EQ(0.25f, SndGetLevel(amb));
    // A script has no device sound of its own: volume, position and level go through its context
    // to the sounds it started. So the effect is read from the child and not from amb.
    SndSetVolume(amb, 0.5f);
    EXPECT_EQ(VolumeToMillibels(0.5f), Child()->baseVolume);
    SndMove(amb, {500, 0, 0});
    EXPECT_EQ(500.0f, Child()->position.x);
    // Waiting for its sound: the marker follows once the sound has ended.
    Run(1000);
    EXPECT_EQ(0u, SndGetVariable(MARKER));
    // Until now the device has reported the sound as playing, so WAIT_SOUNDS held the script
    // through the whole second. The run after this leaves time to reap the sound and to wake the
    // script.
    for (CRecordDevice::Sound* sound : m_library.m_sounds)
        if (sound)
            sound->playing = false;
    Run(600);
    EXPECT_EQ(1u, SndGetVariable(MARKER));
    SndStopFade(amb, 0);
    EXPECT_FALSE(SndIsPlaying(amb));
    Close(amb);
}

// A callback may stop the very sound whose script triggered it.
TEST_F(SndScript, ACallbackMayStopItsOwnScript) {
    // Static, so that the callback reaches them without a capture. They outlive a run of the test,
    // which is why the count is set back to 0. s_amb has its handle before the callback needs it,
    // since SndPlay does not run the script yet.
    static HSound s_amb;
    static int s_calls;
    s_calls = 0;
    SndRegisterCallback([](void*) { ++s_calls, SndStopFade(s_amb, 0); }, 0xcafe, nullptr);
    CSndAsm script;
    script.Label("start").Push(0xcafe).Op(SND_OP_CALLBACK).Push(1).Op(SND_OP_WAIT).Jump(SND_OP_JUMP, "start");
    TestScript(L"amb", script.Container());
    s_amb = SndPlay(L"amb", SND_TYPE_EFFECT);
    // The loop calls back every millisecond, so a script that survived the stop would count far
    // beyond 1. The machine is still inside the CALLBACK instruction when its sound is stopped and
    // has to notice that on return.
    Run(100);
    EXPECT_EQ(1, s_calls);
    EXPECT_FALSE(SndIsPlaying(s_amb));
    Close(s_amb);
}

// A script that plays itself multiplies only up to the scripts' cap.
TEST_F(SndScript, AScriptPlayingItselfIsBounded) {
    CSndAsm script;
    // Each copy starts a further copy on every pass, so their number grows by multiplication.
    // Without the cap, 400 ms would be enough to fill the engine.
    script.Sound(L"self").Label("loop").Push(0).Op(SND_OP_PLAY).Push(1).Op(SND_OP_WAIT).Jump(SND_OP_JUMP, "loop");
    TestScript(L"self", script.Container());
    CLogCapture log;
    HSound self = SndPlay(L"self", SND_TYPE_EFFECT);
    Run(400, 10);
    EXPECT_EQ(SND_MAX_SCRIPTS, SndGetDeviceCounter(2));
    EXPECT_TRUE(log.Saw(L"scripts already run"));
    // Must take down the copies as well as the first sound; they have no handle in the test, and
    // one that survived would start to multiply again.
    SndStopAll(0);
    EXPECT_EQ(0u, SndGetDeviceCounter(2));
    Close(self);
}

// Music instructions reach the music; a device change keeps scripts and restarts them.
TEST_F(SndScript, MusicAndDeviceChanges) {
    CLogCapture log;
    CSndAsm script;
    script.Sound(L"tune.mp3").Call(SND_OP_PLAY_MUSIC, {0, 1, 2, 3}).Op(SND_OP_PUSH_MUSIC_ALIVE);
    Store(script).Push(5).Op(SND_OP_SET_MUSIC_STATE).Push(1000).Op(SND_OP_WAIT);
    RunOnce(script);
    // The music counts as alive in the run that asked for it, before its file has been opened. The
    // failure comes with the next frame and takes the music away again.
    EXPECT_EQ(1u, SndGetVariable(RESULT));
    EXPECT_EQ(5u, SndGetVariableMusicState());
    EXPECT_EQ(1u, SndMusicTestCount());
    Advance(20);  // no such file
    EXPECT_TRUE(log.Saw(L"Music 'tune.mp3' failed to open"));
    EXPECT_EQ(0u, SndMusicTestCount());

    TestScript(L"amb", CSndAsm().Sound(L"hit").Push(0).Op(SND_OP_PLAY).Push(5000).Op(SND_OP_WAIT).Container());
    HSound amb = SndPlay(L"amb", SND_TYPE_EFFECT);
    Advance(20);
    EXPECT_EQ(1u, m_library.PlayingCount());
    // Moves playback from m_library to m_dsound, so what played there is gone. The script keeps
    // its 5000 ms wait and is not run at once; the 5100 ms below carry it past that point, where
    // it plays "hit" from the start on the new device.
    SndSetHardwareMix(1);  // a new device: the script starts over when it is next due
    EXPECT_EQ(1u, SndGetDeviceCounter(2));
    EXPECT_TRUE(SndIsPlaying(amb));
    Run(5100);
    EXPECT_EQ(1u, m_dsound.PlayingCount());
    Close(amb);
}

}  // namespace
