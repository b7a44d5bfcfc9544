/*
 * Interprets the bytecode of sound scripts. SndScriptLoad turns the two chunks of a container into
 * a code object, and each context duplicates the handle to it and keeps its own stack, variables,
 * locals and program counter. SndScriptRun lets Run step through instructions until one waits, the
 * script ends or the run limit is met, and its result tells the caller when to come back. The set
 * instructions only prepare m_info; a play instruction then creates a sound or a piece of music
 * from it. All contexts draw from one random stream.
 */
#include "engine/sound/sndscriptint.h"

#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/random.h"
#include "base/rtl/str.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/sndenvint.h"
#include "engine/sound/sndmusic.h"
#include "engine/sound/sndutility.h"
#include "engine/sound/sndvarint.h"

namespace {

const unsigned NAME_CHARS = 260;
// The caller's flags that a script's sounds take over; the constructor masks out the rest and
// makes the type an effect.
const uint32_t INHERITED_FLAGS = SND_FLAG_NO_LOOP | SND_FLAG_FILTER | SND_FLAG_UNBROKEN | SND_FLAG_IMPORTANT;
const int MODE_3D_UNKNOWN = 3;
const uint32_t FLAGS_3D = SND_FLAG_3D | SND_FLAG_DISTANCE;
const uint32_t FLAGS_3D_MOVING = FLAGS_3D | SND_FLAG_MOVING;
// Five minutes. A longer wait, or one below 1 ms, stops the script.
const int MAX_WAIT_MS = 300000;
const unsigned WAIT_SOUNDS_MS = 500;
// Once the code has ended, Run asks to be called again at this interval until the sounds and music
// it started are gone.
const unsigned ENDED_PLAYING_MS = 100;
const float DISTANCE_UNIT = 12.0f;
// What one context may hold: scripts are data, and data may be hostile.
const unsigned MAX_LOCALS = 256;
const unsigned MAX_ENVELOPE_KEYS = 256;
const unsigned MAX_GLOBALS = 1024;  // the sound variables a script may bring into being

// Shared by all contexts, so what one script draws depends on which others ran before it. The same
// seed gives the same values only for the same order of runs.
CRandomStream s_random(1);

// Filled by SndScriptLoad and only read after that through the contexts' const pointer, which is
// why many contexts can share one object.
class CSndScriptCode : public CHandleObject {
public:
    TArray<uint8_t> m_code{256};
    TArray<wchar_t> m_strings{128};
    TArray<unsigned> m_starts{64};  // of each string in m_strings
    // Stays empty when the script's name is an archive file id; FileName then uses the listed
    // names as they stand.
    wchar_t m_directory[NAME_CHARS] = {};
};

struct LocalValue {
    THashKeyIdent key;
    THashLink link;
    int value;
};

// One running instance of a script. The stack, variables and locals live through waits, so a run
// goes on exactly where the last one left off.
class CSndScriptContext : public CHandleObject {
public:
    CSndScriptContext(HSndScriptCode code, const SndVec3& position, float distance, uint32_t flags);
    ~CSndScriptContext() override;

    unsigned Run();
    void LetGo(unsigned fadeMs);
    bool HasSounds() const { return m_sounds.Count() || m_music; }
    LocalValue* FindLocal(unsigned key) { return m_locals.Find(THashKeyIdent(key)); }
    bool SetLocal(unsigned key, int value);

    HSndScriptCode m_codeHandle;
    // A plain pointer into the object that m_codeHandle keeps alive; it must not be used after
    // that handle is closed.
    const CSndScriptCode* m_code;
    // The sound under preparation. Set instructions change it, and the next play instruction
    // passes it on.
    SndInfo m_info;
    TArray<HSound> m_sounds{64};
    HMusic m_music = nullptr;
    int m_envSignal = 0;
    int m_envCode = -1;
    uint32_t m_initialFlags;
    int m_mode3d = MODE_3D_UNKNOWN;
    // Byte offset of the next instruction. -1 marks an ended script, and only SndScriptReset
    // brings it back to 0.
    int m_pc = 0;
    unsigned m_depth = 0;
    int m_stack[SND_SCRIPT_STACK] = {};
    int m_vars[SND_SCRIPT_VARIABLES] = {};
    HASHTABLE_DECLARE(LocalValue, THashKeyIdent, link) m_locals;
    unsigned m_localCount = 0;

private:
    // The instruction being run, and how it stops the script.
    void Stop(const char reason[]);
    void Push(int value);
    int Pop();
    int& Top();
    int PopRange(int lo, int hi);
    float PopFraction(float lo, float hi);
    int& Variable(unsigned n);
    int Random(int a, int b);
    int RandomOther(int a, int b, int x);
    bool Play(unsigned n);
    void StartMusic(unsigned n, unsigned p3, unsigned p4, unsigned p5);
    bool FileName(unsigned n, wchar_t name[NAME_CHARS]) const;
    void DropEnded();
    // One instruction at m_pc; true when the run returns *wait.
    bool Step(unsigned* wait);
    template <class E, class V>
    void AddKey(E* envelope, V value, int ms);

    bool m_stopped = false;
    int m_next = 0;
};

CSndScriptCode* CodeOf(HSndScriptCode handle) {
    CSndScriptCode* code =
        static_cast<CSndScriptCode*>(HandleGetObject(HandleToRec(handle), HANDLE_KEY_SNDSCRIPTCODE));
    ASSERT_TEXT(code, "code");
    return code;
}

CSndScriptContext* ContextOf(HSndScriptContext handle) {
    CSndScriptContext* context =
        static_cast<CSndScriptContext*>(HandleGetObject(HandleToRec(handle), HANDLE_KEY_SNDSCRIPTCONTEXT));
    ASSERT_TEXT(context, "context");
    return context;
}

// Bytes that follow the opcode. SND_OP_PUSH, for example, takes 1 + 4 = 5 bytes in all. An opcode
// with an operand must be listed here, or Step would read its operand as the next instruction.
unsigned OperandBytes(unsigned op) {
    switch (op) {
    case SND_OP_PUSH_VAR:
    case SND_OP_STORE_VAR:
        return 1;
    case SND_OP_PUSH:
        return 4;
    case SND_OP_JUMP_ZERO:
    case SND_OP_JUMP_NOT_ZERO:
    case SND_OP_JUMP:
        return 2;
    }
    return 0;
}

void CloseSound(HSound* sound) {
    HandleClose(HandleToRec(*sound));
    *sound = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The context.

CSndScriptContext::CSndScriptContext(HSndScriptCode code, const SndVec3& position, float distance, uint32_t flags)
    : m_codeHandle(HandleFromRec<HSndScriptCode>(HandleDuplicate(HandleToRec(code)))), m_code(CodeOf(code)) {
    // Whatever type the caller's flags held is dropped: a script's sounds start as effects until a
    // category or a music instruction changes that.
    m_info.flags = (flags & INHERITED_FLAGS) | SND_TYPE_EFFECT;
    m_initialFlags = m_info.flags;
    m_info.position = position;
    m_info.distance = distance;
}

CSndScriptContext::~CSndScriptContext() {
    LetGo(0);
    // Each node is a separate allocation owned by this context, and must leave the table before it
    // is deleted.
    while (LocalValue* local = m_locals.Head()) {
        m_locals.Unlink(local);
        delete local;
    }
    HandleClose(HandleToRec(m_codeHandle));
}

void CSndScriptContext::LetGo(unsigned fadeMs) {
    for (HSound& sound : m_sounds) {
        // The fade has to be asked for while the handle is still open, since the next step closes
        // it.
        if (fadeMs)
            SndStopFade(sound, fadeMs);
        CloseSound(&sound);
    }
    m_sounds.Clear();
    HandleCloseSafe(HandleToRec(m_music));
    m_music = nullptr;
}

// False only when a new key finds the table full. A key already present can be rewritten even with
// 256 locals held.
bool CSndScriptContext::SetLocal(unsigned key, int value) {
    if (LocalValue* local = FindLocal(key)) {
        local->value = value;
        return true;
    }
    if (m_localCount >= MAX_LOCALS)
        return false;
    LocalValue* local = new LocalValue;
    local->key = THashKeyIdent(key);
    local->value = value;
    m_locals.Insert(local);
    ++m_localCount;
    return true;
}

// Only marks the script; the instruction still runs to its end, and Run then sets m_pc to -1.
// Further failures of the same instruction are not logged, as they tend to follow from the first.
void CSndScriptContext::Stop(const char reason[]) {
    if (!m_stopped)
        LogPrintfThrottled(LOG_WARNING, __FILE__, __LINE__, "Sound script stopped at %d: %s", m_pc, reason);
    m_stopped = true;
}

void CSndScriptContext::Push(int value) {
    if (m_depth >= SND_SCRIPT_STACK)
        return Stop("stack overflow");
    m_stack[m_depth++] = value;
}

// On an empty stack the result is merely some readable slot. An instruction that acts outside the
// context should test m_stopped before it uses such a value.
int CSndScriptContext::Pop() {
    if (!m_depth) {
        Stop("stack underflow");
        return m_stack[0];
    }
    return m_stack[--m_depth];
}

int& CSndScriptContext::Top() {
    if (!m_depth) {
        Stop("stack underflow");
        // Makes slot 0 count as used, so that the returned reference lies inside the array instead
        // of at index -1.
        m_depth = 1;
    }
    return m_stack[m_depth - 1];
}

// Hands back lo for a bad value, so the caller goes on with a number in range even though the
// script is being stopped.
int CSndScriptContext::PopRange(int lo, int hi) {
    const int value = Pop();
    if (value < lo || value > hi) {
        Stop("value out of range");
        return lo;
    }
    return value;
}

// Scripts have integers only and give fractions in hundredths: 50 becomes 0.5, and 150 becomes
// 1.5.
float CSndScriptContext::PopFraction(float lo, float hi) {
    const float value = (float)Pop() / 100.0f;
    if (value < lo || value > hi) {
        Stop("value out of range");
        return lo;
    }
    return value;
}

int& CSndScriptContext::Variable(unsigned n) {
    // The index comes from an operand byte and can be up to 255, while there are 32 variables.
    if (n >= SND_SCRIPT_VARIABLES) {
        Stop("no such variable");
        return m_vars[0];
    }
    return m_vars[n];
}

// Both bounds included, whatever their order.
int CSndScriptContext::Random(int a, int b) {
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    // Unsigned, because hi - lo can exceed an int. For -5..5 the span is 10; for the whole int
    // range it is 0xFFFFFFFF.
    const unsigned span = (unsigned)hi - (unsigned)lo;
    // The stream draws 31 bits: a range of the whole 32 takes two draws.
    if (span == 0xFFFFFFFFu) {
        // Two statements: the order of the draws is fixed.
        const unsigned high = s_random.Next();
        const unsigned low = s_random.Next();
        return (int)((unsigned)lo + (high ^ (low << 1)));
    }
    return (int)((unsigned)lo + s_random.Range(0, span));
}

// A value of lo..hi other than x, where there is one.
int CSndScriptContext::RandomOther(int a, int b, int x) {
    // When the first draw hits x, it moves on by 1..width-1 places and wraps past hi, which can't
    // lead back to x. In 1..4 with x = 3, width is 3: one place gives 4, two give 5, which wraps
    // to 5 - 4 = 1. With lo equal to hi there is no other value and x itself comes back. The
    // 64-bit sum keeps r from overflowing near INT32_MAX.
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    int64_t r = Random(lo, hi);
    if (r == x) {
        const int64_t width = (int64_t)hi - lo;
        const int64_t step = width - 1 > 1 ? width - 1 : 1;
        r += Random(1, step > INT32_MAX ? INT32_MAX : (int)step);
        if (r > hi)
            r -= width + 1;
    }
    return (int)r;
}

// Keys must come in order of time: one earlier than the last is silently dropped, one at the same
// time is kept. A first key later than 0 is also added at 0, so that the envelope has a value from
// its start; a first key at 500 ms gives two keys, at 0 and 500.
template <class E, class V>
void CSndScriptContext::AddKey(E* envelope, V value, int ms) {
    const unsigned time = (unsigned)ms;
    if (envelope->KeyCount() && time < envelope->LastKeyMs())
        return;
    // Asks for room for two keys, since the first call may add two. An envelope that holds 255 is
    // therefore refused another.
    if (envelope->KeyCount() + 2 > MAX_ENVELOPE_KEYS)
        return Stop("too many envelope keys");
    if (!envelope->KeyCount() && time > 0)
        envelope->AddKey(value, 0);
    envelope->AddKey(value, time);
}

// False when the script's list has no entry n, which is the case for every n if the container had
// no strings chunk.
bool CSndScriptContext::FileName(unsigned n, wchar_t name[NAME_CHARS]) const {
    if (n >= m_code->m_starts.Count())
        return false;
    const wchar_t* string = m_code->m_strings.Ptr() + m_code->m_starts[n];
    if (m_code->m_directory[0])
        PathCombine(name, m_code->m_directory, string, NAME_CHARS);
    else
        StrCopy(name, string, NAME_CHARS);
    return true;
}

bool CSndScriptContext::Play(unsigned n) {
    if ((m_info.flags & SND_FLAG_TYPE_MASK) == SND_TYPE_MUSIC) {
        m_info.flags |= SND_FLAG_FILE_MUSIC;
        StartMusic(n, 0, 0, 0);
        return true;
    }
    if (m_mode3d == MODE_3D_UNKNOWN) {
        m_mode3d = SndCategoryFind(m_info.category)->Get3dMode();
        if (m_mode3d == 1)
            m_info.flags |= FLAGS_3D;
        else if (m_mode3d == 2)
            m_info.flags |= FLAGS_3D_MOVING;
    }
    wchar_t name[NAME_CHARS];
    if (!FileName(n, name))
        return false;
    // A sound that can't be created is passed over and the script goes on; false is kept for an
    // index outside the list.
    if (HSound sound = SndCreateHandle(name, m_info))
        m_sounds.Add(sound);
    return true;
}

void CSndScriptContext::StartMusic(unsigned n, unsigned p3, unsigned p4, unsigned p5) {
    wchar_t name[NAME_CHARS];
    if (!FileName(n, name))
        return;
    m_info.flags = (m_info.flags & ~(uint32_t)SND_FLAG_TYPE_MASK) | SND_TYPE_MUSIC;
    // The parameters go in without naming a piece, so they must be set before the piece is
    // created.
    SndMusicSetParams(p3, p4, p5);
    // A context holds one piece at most: the handle to the former one is given up before the new
    // one is made.
    HandleCloseSafe(HandleToRec(m_music));
    m_music = SndMusicCreate(name, m_info);
}

void CSndScriptContext::DropEnded() {
    for (unsigned i = 0; i < m_sounds.Count();) {
        if (SndIsPlaying(m_sounds[i])) {
            ++i;
            continue;
        }
        CloseSound(&m_sounds[i]);
        // i is not advanced here, because the removal may have put another element into this slot.
        m_sounds.RemoveUnordered(i);
    }
    if (m_music && !SndMusicIsAlive(m_music)) {
        HandleClose(HandleToRec(m_music));
        m_music = nullptr;
    }
}

// Works on the instruction at m_pc, which Run has checked to lie inside the code. It leaves the
// following offset in m_next, and a jump overwrites that. On an early failure m_next is stale,
// which does no harm since Run ignores it once m_stopped is set.
bool CSndScriptContext::Step(unsigned* wait) {
    const uint8_t* code = m_code->m_code.Ptr();
    const unsigned size = m_code->m_code.Count();
    const unsigned op = code[m_pc];
    if (op >= SND_OPS) {
        Stop("no such instruction");
        return false;
    }
    // The operand must lie wholly within the code: a push at offset 10 reads bytes 10 to 14 and
    // needs a size of at least 15.
    if (m_pc + 1 + OperandBytes(op) > size) {
        Stop("instruction past the end");
        return false;
    }
    const uint8_t* operand = code + m_pc + 1;
    m_next = m_pc + 1 + (int)OperandBytes(op);
    switch (op) {
    case SND_OP_PUSH_VAR:
        Push(Variable(operand[0]));
        break;
    case SND_OP_STORE_VAR: {
        int& variable = Variable(operand[0]);
        // The value stays on the stack; a script that has no more use for it needs a pop as well.
        variable = Top();
        break;
    }
    case SND_OP_PUSH:
        Push((int)LeGet32(operand));
        break;
    case SND_OP_POP:
        Pop();
        break;
    case SND_OP_ADD: {
        // The right operand is on top: pushing 7, then 3, and subtracting gives 4. Sums and
        // differences go through unsigned so that overflow wraps, where signed overflow would be
        // undefined.
        const int b = Pop();
        Top() = (int)((unsigned)Top() + (unsigned)b);
        break;
    }
    case SND_OP_SUB: {
        const int b = Pop();
        Top() = (int)((unsigned)Top() - (unsigned)b);
        break;
    }
    case SND_OP_LESS: {
        const int b = Pop();
        Top() = Top() < b;
        break;
    }
    // Jump operands are absolute offsets from the start of the code, not distances. A target past
    // the end simply ends the script, as Run's loop condition fails.
    case SND_OP_JUMP_ZERO:
        if (Pop() == 0)
            m_next = (int)LeGet16(operand);
        break;
    case SND_OP_JUMP_NOT_ZERO:
        if (Pop() != 0)
            m_next = (int)LeGet16(operand);
        break;
    case SND_OP_JUMP:
        m_next = (int)LeGet16(operand);
        break;
    case SND_OP_END:
        // Set directly rather than through Stop, so a normal end logs nothing.
        m_stopped = true;
        break;
    // m_next already points past this instruction, so the next run continues behind it. The time
    // can't be 0, because a result of 0 from Run means that the script is over.
    case SND_OP_WAIT:
        *wait = (unsigned)PopRange(1, MAX_WAIT_MS);
        return true;
    case SND_OP_RANDOM: {
        const int a = Pop();
        const int b = Pop();
        Push(Random(a, b));
        break;
    }
    case SND_OP_PLAY:
        if (!Play((unsigned)Pop()))
            Stop("no such sound");
        // What was prepared holds for one sound. Pan, volume and pitch keep their numbers in
        // m_info but lose the flags that go with them.
        m_info.flags = m_initialFlags;
        m_info.volumeEnvelope.Clear();
        m_info.pitchEnvelope.Clear();
        m_info.panEnvelope.Clear();
        break;
    case SND_OP_SET_PAN:
        m_info.pan = PopFraction(-1.0f, 1.0f);
        m_info.flags |= SND_FLAG_PAN;
        break;
    case SND_OP_SET_VOLUME:
        m_info.volume = VolumeToMillibels(PopFraction(0.0f, 1.0f));
        m_info.flags |= SND_FLAG_VOLUME;
        break;
    case SND_OP_SET_PITCH:
        m_info.pitch = PopFraction(0.2f, 2.0f);
        m_info.flags |= SND_FLAG_PITCH;
        break;
    case SND_OP_SET_3D: {
        // Popped before the pan test, so that the stack is the same whether or not the mode is
        // taken up.
        const int mode = Pop();
        if (m_info.flags & SND_FLAG_PAN)
            break;  // a panned sound stays 2D
        if (mode == 1)
            m_info.flags |= FLAGS_3D;
        else if (mode == 2)
            m_info.flags |= FLAGS_3D_MOVING;
        break;
    }
    // Has no effect but to consume a value and to stop the script if it lies outside 0..4.
    case SND_OP_CHECK_RANGE:
        PopRange(0, 4);
        break;
    // A nonzero value sets the loop time and its flag. Zero asks for an endless loop, which a
    // context created with SND_FLAG_NO_LOOP does not grant.
    case SND_OP_SET_LOOP: {
        const int ms = Pop();
        m_info.loopTime = (unsigned)ms;
        if (ms)
            m_info.flags |= SND_FLAG_LOOP_COUNT;
        else if (!(m_initialFlags & SND_FLAG_NO_LOOP))
            m_info.flags |= SND_FLAG_LOOPING;
        break;
    }
    case SND_OP_VOLUME_KEY: {
        m_info.flags |= SND_FLAG_VOLUME_ENVELOPE | SND_FLAG_VOLUME;
        // The value is on top and its time beneath, so the script pushes the time first. The value
        // is taken in a statement of its own because C++ does not fix the order in which arguments
        // are evaluated.
        const int value = PopRange(SND_MILLIBELS_SILENT, 0);
        AddKey(&m_info.volumeEnvelope, value, Pop());
        break;
    }
    case SND_OP_PAN_KEY: {
        m_info.flags |= SND_FLAG_PAN_ENVELOPE | SND_FLAG_PAN;
        const float value = PopFraction(-1.0f, 1.0f);
        AddKey(&m_info.panEnvelope, value, Pop());
        break;
    }
    case SND_OP_PITCH_KEY: {
        m_info.flags |= SND_FLAG_PITCH_ENVELOPE | SND_FLAG_PITCH;
        const float value = PopFraction(0.2f, 2.0f);
        AddKey(&m_info.pitchEnvelope, value, Pop());
        break;
    }
    case SND_OP_SET_VOLUME_MB:
        m_info.volume = PopRange(SND_MILLIBELS_SILENT, 0);
        m_info.flags |= SND_FLAG_VOLUME;
        break;
    case SND_OP_SET_CATEGORY:
        m_info.flags = (m_info.flags & ~(uint32_t)SND_FLAG_TYPE_MASK) | SND_FLAG_CATEGORY;
        m_info.category = (unsigned)Pop();
        // The category also decides the sound's type. If that type is music, the next play
        // instruction takes the music path in Play.
        m_info.flags |= (uint32_t)SndCategoryFind(m_info.category)->GetSoundType() & SND_FLAG_TYPE_MASK;
        break;
    case SND_OP_PUSH_MUSIC_STATE:
        Push((int)SndGetVariableMusicState());
        break;
    case SND_OP_PLAY_MUSIC: {
        const unsigned n = (unsigned)Pop();
        const unsigned p3 = (unsigned)Pop();
        const unsigned p4 = (unsigned)Pop();
        const unsigned p5 = (unsigned)Pop();
        StartMusic(n, p3, p4, p5);
        break;
    }
    case SND_OP_WAIT_SOUNDS:
        if (HasSounds()) {
            // Repeats this same instruction. Run drops ended sounds before it steps, so the test
            // sees a fresh list each time.
            m_next = m_pc;  // asked again at the next run
            *wait = WAIT_SOUNDS_MS;
            return true;
        }
        break;
    case SND_OP_EQUAL: {
        const int b = Pop();
        Top() = Top() == b;
        break;
    }
    case SND_OP_SET_ENVIRONMENT:
        // Both stay until read from outside: SndScriptTakeEnvSignal clears the signal but leaves
        // the code. A second environment set before that replaces the first.
        m_envCode = Pop();
        m_envSignal = 1;
        break;
    case SND_OP_PUSH_MUSIC_ALIVE:
        Push(m_music && SndMusicIsAlive(m_music));
        break;
    case SND_OP_STOP_MUSIC:
        // m_music is left alone here; DropEnded closes it in a later run once the piece is no
        // longer alive.
        SndMusicStopAll();
        break;
    case SND_OP_SET_MUSIC_STATE:
        SndSetMusicState((unsigned)Pop(), 0);
        break;
    case SND_OP_PUSH_IMPORTANT:
        // Pushes the flag's own bit, not 1, so a script should test it against zero.
        Push((int)(m_info.flags & SND_FLAG_IMPORTANT));
        break;
    case SND_OP_PUSH_MUSIC_SELECT:
        Push((int)SndGetVariable(SNDVAR_MUSIC_SELECT));
        break;
    case SND_OP_TEST_MUSIC_BIT:
        // The mask keeps the shift defined: 33 tests bit 1. The result is the bit itself, so a set
        // bit 3 pushes 8.
        Push((int)((1u << ((unsigned)Pop() & 31)) & SndGetVariable(SNDVAR_MUSIC_SELECT)));
        break;
    case SND_OP_SET_FILTER:
        m_info.flags |= SND_FLAG_FILTER;
        break;
    case SND_OP_CALLBACK:
        SndTriggerCallback((unsigned)Pop());
        break;
    case SND_OP_FADE_MUSIC:
        SndMusicFadeOut((unsigned)Pop());
        break;
    case SND_OP_RANDOM_OTHER: {
        const int a = Pop();
        const int b = Pop();
        const int x = Pop();
        Push(RandomOther(a, b, x));
        break;
    }
    case SND_OP_NOT_EQUAL: {
        const int b = Pop();
        Top() = Top() != b;
        break;
    }
    case SND_OP_FADE_TYPE: {
        // The type fader takes only real types and scales: others stop the script.
        const int type = PopRange(0, SND_NUM_TYPES - 1);
        const float scale = PopFraction(0.0f, 1.0f);
        const unsigned ms = (unsigned)Pop();
        if (!m_stopped)
            SndFadeTypeVolume((unsigned)type, scale, ms);
        break;
    }
    case SND_OP_FADE_OCCLUSION: {
        const float level = PopFraction(0.0f, 1.0f);
        const unsigned ms = (unsigned)Pop();
        if (!m_stopped)
            SndEnvFadeOcclusion(level, ms);
        break;
    }
    case SND_OP_SET_DISTANCE:
        m_info.distance = (float)Pop() * DISTANCE_UNIT;
        break;
    case SND_OP_SET_LOCAL: {
        const unsigned key = (unsigned)Pop();
        const int value = Pop();
        if (!SetLocal(key, value))
            Stop("too many local values");
        break;
    }
    case SND_OP_GET_LOCAL: {
        const LocalValue* local = FindLocal((unsigned)Pop());
        // A local never set reads as 0, so a script can't tell it from one set to 0.
        Push(local ? local->value : 0);
        break;
    }
    case SND_OP_SET_GLOBAL: {
        const unsigned key = (unsigned)Pop();
        const unsigned value = (unsigned)Pop();
        // The limit is on the number of variables, not on writes: at 1024, existing ones can still
        // be changed.
        if (SndVarCount() >= MAX_GLOBALS && !SndVarExists(key))
            Stop("too many sound variables");
        else
            SndSetVariable(key, value);
        break;
    }
    case SND_OP_GET_GLOBAL:
        Push((int)SndGetVariable((unsigned)Pop()));
        break;
    }
    return false;
}

// Returns the wait in ms, the 100 ms poll while something still plays after the end, or 0. An
// ended script skips the loop, so later runs only drop ended sounds and report.
unsigned CSndScriptContext::Run() {
    DropEnded();
    const unsigned size = m_code->m_code.Count();
    for (unsigned count = 1; m_pc >= 0 && (unsigned)m_pc < size;) {
        m_stopped = false;
        unsigned wait = 0;
        const bool waits = Step(&wait);
        // Must come before the return for a wait, or the next run would execute the wait again.
        m_pc = m_stopped ? -1 : m_next;
        if (waits)
            return wait;
        // Counted after the instruction, so a wait returns before it matters and a script that
        // ends just at the limit is not reported.
        if (++count >= SND_SCRIPT_RUN_LIMIT && m_pc >= 0 && (unsigned)m_pc < size) {
            LogPrintfThrottled(LOG_WARNING, __FILE__, __LINE__,
                               "Sound script stopped at %d: %u instructions without a wait", m_pc,
                               SND_SCRIPT_RUN_LIMIT - 1);
            m_pc = -1;
        }
    }
    return HasSounds() ? ENDED_PLAYING_MS : 0;
}

// ---------------------------------------------------------------------------

HSndScriptCode SndScriptLoad(const wchar_t name[], HRiff riff) {
    CSndScriptCode* code = new CSndScriptCode;
    unsigned stream;
    if (!ExtractArchiveFileId(name, &stream))
        PathGetDirectory(code->m_directory, name, NAME_CHARS);
    unsigned bytes = 0;
    if (const void* data = RiffGetChunk(riff, SND_SCRIPT_CHUNK_STRINGS, &bytes)) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        // Strings are stored as 16-bit little-endian units; an odd last byte is ignored, so 7
        // bytes give 3 characters.
        const unsigned chars = bytes / 2;
        code->m_strings.SetCount(chars + 1);
        for (unsigned i = 0; i < chars; ++i)
            code->m_strings[i] = (wchar_t)LeGet16(p + 2 * i);
        code->m_strings[chars] = 0;
        // Notes where each terminated string begins: "a.wav" and "b.wav", each with its zero, give
        // the starts 0 and 6. Characters after the last zero get no entry.
        for (unsigned i = 0, start = 0; i < chars; ++i) {
            if (code->m_strings[i])
                continue;
            code->m_starts.Add(start);
            start = i + 1;
        }
        RiffReleaseChunk(riff, SND_SCRIPT_CHUNK_STRINGS);
    }
    if (const void* data = RiffGetChunk(riff, SND_SCRIPT_CHUNK_CODE, &bytes)) {
        code->m_code.Append(static_cast<const uint8_t*>(data), bytes);
        // Code that runs off its own end meets this instruction and stops without a log line.
        // Without a code chunk the code is empty and the first run returns 0 at once.
        code->m_code.Add(SND_OP_END);
        RiffReleaseChunk(riff, SND_SCRIPT_CHUNK_CODE);
    }
    return HandleFromRec<HSndScriptCode>(
        HandleCreate(code, "HSndScriptCode", HANDLE_KEY_SNDSCRIPTCODE, nullptr, nullptr));
}

HSndScriptContext SndScriptCreateContext(HSndScriptCode code, const SndVec3& position, float distance,
                                         uint32_t flags) {
    // The context takes its own duplicate of the code handle, so the caller's stays the caller's
    // to close.
    CSndScriptContext* context = new CSndScriptContext(code, position, distance, flags);
    return HandleFromRec<HSndScriptContext>(
        HandleCreate(context, "HSndScriptContext", HANDLE_KEY_SNDSCRIPTCONTEXT, nullptr, nullptr));
}

unsigned SndScriptRun(HSndScriptContext handle) {
    CSndScriptContext* context = ContextOf(handle);
    // A callback the script triggers may close the context's last handle.
    context->AddRef();
    const unsigned wait = context->Run();
    context->Release();
    return wait;
}

void SndScriptStop(HSndScriptContext handle, unsigned fadeMs) {
    CSndScriptContext* context = ContextOf(handle);
    // Ends the code for good until a reset. With its sounds and music let go as well, the next run
    // returns 0.
    context->m_pc = -1;
    context->LetGo(fadeMs);
}

// Local values are kept, as are the environment code and signal.
void SndScriptReset(HSndScriptContext handle) {
    CSndScriptContext* context = ContextOf(handle);
    context->LetGo(0);
    context->m_pc = 0;
    context->m_depth = 0;
    for (int& value : context->m_stack)
        value = 0;
    for (int& value : context->m_vars)
        value = 0;
}

void SndScriptSetPosition(HSndScriptContext handle, const SndVec3& position) {
    CSndScriptContext* context = ContextOf(handle);
    // m_info carries the position to sounds played later; the loop moves those already playing.
    context->m_info.position = position;
    for (HSound sound : context->m_sounds)
        SndMove(sound, position);
}

void SndScriptSetVolume(HSndScriptContext handle, float volume) {
    CSndScriptContext* context = ContextOf(handle);
    for (HSound sound : context->m_sounds)
        SndSetVolume(sound, volume);
    if (context->m_music)
        SndMusicSetVolume(context->m_music, volume);
}

float SndScriptGetLevel(HSndScriptContext handle) {
    CSndScriptContext* context = ContextOf(handle);
    // Gives the first level that isn't zero, not the highest.
    for (HSound sound : context->m_sounds)
        if (const float level = SndGetLevel(sound))
            return level;
    return 0.0f;
}

unsigned SndScriptTakeEnvSignal(HSndScriptContext handle) {
    CSndScriptContext* context = ContextOf(handle);
    const unsigned signal = (unsigned)context->m_envSignal;
    context->m_envSignal = 0;
    return signal;
}

int SndScriptGetEnvCode(HSndScriptContext handle) {
    return ContextOf(handle)->m_envCode;
}

void SndScriptSetLocal(HSndScriptContext handle, unsigned key, int value) {
    CSndScriptContext* context = ContextOf(handle);
    // A full table is only logged here, while the script's own instruction stops the script.
    if (!context->SetLocal(key, value))
        LogPrintf(LOG_ERROR, "Sound script: no room for local value %#x", key);
}

void SndScriptSeedRandom(unsigned seed) {
    s_random = CRandomStream(seed);
}
