/*
 * Plays music one piece at a time. SndMusicCreate links a piece into s_musicList, and
 * SndMusicUpdate steps the head once per call through opening, loading and playing, then deletes
 * it when Step returns false; a piece behind it waits unopened. Sound comes from an Artistry
 * stream or from a file, and both pass through a decode task before reaching the device. A piece
 * and its handle object point at each other, and whichever goes first clears the other's pointer.
 */
#include "engine/sound/sndmusic.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/snddecodeint.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndmusicint.h"
#include "engine/sound/sndmusictest.h"
#include "engine/sound/sndscriptint.h"
#include "engine/sound/sndutility.h"

namespace {

const unsigned NAME_CHARS = 260;
// Minimum gap between volume envelope steps. With frames 16 ms apart, the first step comes at 64
// ms and advances the envelope by 64, not 50.
const unsigned ENVELOPE_MS = 50;

// A waiting piece stays in STATE_OPEN, since only the head is stepped. Stopped there, it has no
// task and goes straight to STATE_FINISHED.
enum EState { STATE_OPEN, STATE_LOADING, STATE_PLAYING, STATE_STOPPING, STATE_FINISHED };

class CSndMusic;

// The object behind an HMusic: its last handle stops the piece.
class CMusicHandle : public CHandleObject {
public:
    ~CMusicHandle() override;
    CSndMusic* m_music = nullptr;
};

class CSndMusic {
public:
    CSndMusic(const wchar_t name[], const SndInfo& info, CMusicHandle* handle);
    ~CSndMusic();
    // One step of the piece's life; false once it is to be deleted.
    bool Step();
    void Stop();
    void UpdateVolume();

    TLink m_link;
    // Null once the last handle is closed; the piece may outlive it while it stops.
    CMusicHandle* m_handle;
    HDecodeTask m_decodeTask = nullptr;
    SndInfo m_info;
    SndDeviceSound* m_buffer = nullptr;
    int m_state = STATE_OPEN;
    HFile m_file = nullptr;
    unsigned m_envelopeMs = 0;
    unsigned m_fadeMs = SND_MUSIC_FADE_MS;
    wchar_t m_name[NAME_CHARS];

private:
    bool Open();
    bool Load();
};

TList<CSndMusic> s_musicList(&CSndMusic::m_link);
// Word 0 stays 1, words 1 and 2 follow the music state and mood, and 3 to 5 come from
// SndMusicSetParams. Open passes them on, so setting one does not restart the current piece.
uint32_t s_params[ARTISTRY_PARAM_WORDS] = {1};

CMusicHandle* HandleOf(HMusic music) {
    return static_cast<CMusicHandle*>(HandleGetObject(HandleToRec(music), HANDLE_KEY_MUSIC));
}

void OnTaskEnd(void* user) {
    CSndMusic* music = static_cast<CSndMusic*>(user);
    if (music == s_musicList.Head() && music->m_state == STATE_STOPPING)
        music->m_state = STATE_FINISHED;
}

// Keeps the head and deletes everything behind it. An empty list ends the loop at once, as head
// and tail are both null.
void DeleteWaiting() {
    while (s_musicList.Head() != s_musicList.Tail())
        delete s_musicList.Tail();
}

}  // namespace

CMusicHandle::~CMusicHandle() {
    if (CSndMusic* music = m_music) {
        music->m_handle = nullptr;
        music->Stop();
    }
}

CSndMusic::CSndMusic(const wchar_t name[], const SndInfo& info, CMusicHandle* handle)
    : m_handle(handle), m_info(info) {
    m_handle->m_music = this;
    StrCopy(m_name, name, NAME_CHARS);
    // The music category replaces whatever category the caller gave.
    m_info.flags |= SND_FLAG_STREAMING | SND_FLAG_CATEGORY;
    m_info.category = SND_CATEGORY_MUSIC;
}

CSndMusic::~CSndMusic() {
    if (m_handle)
        m_handle->m_music = nullptr;
    if (m_decodeTask) {
        // The callback carries a pointer to this piece, so it is cleared before the task is let
        // go; otherwise OnTaskEnd could run on a deleted piece.
        SndDecodeSetCallback(m_decodeTask, nullptr, nullptr);
        HandleClose(HandleToRec(m_decodeTask));
    }
    HandleCloseSafe(HandleToRec(m_file));
    if (m_buffer)
        SndGetDevice()->ReleaseSound(m_buffer);
}

// Also runs when m_buffer is null, for instance when the volume is set on a waiting piece.
void CSndMusic::UpdateVolume() {
    SndApplyVolume(&m_info, SndCategoryFind(m_info.category), m_buffer);
}

bool CSndMusic::Open() {
    // Without SND_FLAG_FILE_MUSIC the add-on is asked first, and a zero stream falls back to the
    // named file.
    if (!(m_info.flags & SND_FLAG_FILE_MUSIC)) {
        if (const uint32_t stream = ArtistryStartStream(s_params)) {
            m_decodeTask = SndDecodeCreateAddonTask(stream);
            m_info.volume = ArtistryGetStreamVolume(stream);
            m_state = STATE_LOADING;
            return true;
        }
    }
    unsigned error = 0;
    m_file = FileOpenPath(m_name, FILE_OPEN_READ, &error);
    if (!m_file) {
        unsigned stream;
        if (const unsigned id = ExtractArchiveFileId(m_name, &stream))
            LogPrintf(LOG_ERROR, "Music '%#08x' failed to open (%d)", id, (int)error);
        else
            LogPrintf(LOG_ERROR, L"Music '%s' failed to open (%d)", m_name, (int)error);
        return false;
    }
    m_state = STATE_LOADING;
    return true;
}

// The file's data becomes a stream; the task keeps its own copy.
bool CSndMusic::Load() {
    if (!FileIsLoaded(m_file))
        return true;  // still downloading
    unsigned bytes = 0;
    const void* data = FileRead(m_file, &bytes);
    // An empty file or a sound script is refused: Load returns false and the piece is deleted.
    const bool playable = data && bytes && RiffGetType(bytes, data) != SND_SCRIPT_RIFF_TYPE;
    if (playable) {
        m_decodeTask = SndDecodeCreateTask(data, bytes, SND_FLAG_STREAMING, nullptr);
        ASSERT_TEXT(m_decodeTask, "m_decodeTask");
    }
    if (data)
        FileFreeData(m_file, data);
    HandleClose(HandleToRec(m_file));
    m_file = nullptr;
    return playable;
}

bool CSndMusic::Step() {
    switch (m_state) {
    case STATE_OPEN:
        return Open();
    case STATE_LOADING: {
        if (!m_decodeTask)
            return Load();
        SndDeviceSound* sound = nullptr;
        unsigned bytes = 0;
        SndWaveFormat format;
        if (!SndDecodePoll(&m_decodeTask, &sound, &bytes, &format))
            return true;
        // The poll has finished but gave no sound, so the piece ends here.
        if (!sound)
            return false;
        m_buffer = sound;
        m_info.currentVolume = SndComputeVolume(m_info, SndCategoryFind(m_info.category));
        SndGetDevice()->PlaySound(m_info, format, m_buffer);
        // Envelope time counts from the start of play, so loading time does not use it up.
        m_envelopeMs = SndGetNowMs();
        m_state = STATE_PLAYING;
        return true;
    }
    case STATE_PLAYING:
        if (!m_buffer)
            return true;
        // Unsigned subtraction stays right when the clock wraps: from 0xfffffff0 to 0x22 gives 50.
        if (SndGetNowMs() - m_envelopeMs >= ENVELOPE_MS) {
            const unsigned dt = SndGetNowMs() - m_envelopeMs;
            m_envelopeMs = SndGetNowMs();
            if (m_info.flags & SND_FLAG_VOLUME_ENVELOPE) {
                const int volume = m_info.volumeEnvelope.Step(dt);
                if (volume != m_info.volume) {
                    m_info.volume = volume;
                    UpdateVolume();
                }
                if (m_info.volumeEnvelope.AtLastKey())
                    m_info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
            }
        }
        // Stop leaves the piece in the list for now. Without a task it is finished at once, the
        // next update deletes it, and the one after that opens the waiting piece.
        if (!SndGetDevice()->IsPlaying(m_buffer))
            Stop();  // the stream has ended
        return true;
    case STATE_STOPPING:
        return true;
    case STATE_FINISHED:
        return false;
    }
    ASSERT_TEXT(false, "No valid case for switch variable 'm_state'");
    return false;
}

// Does nothing on a second call, so a fade already begun keeps its length. A piece that still
// holds a task stays at the head until OnTaskEnd marks it finished.
void CSndMusic::Stop() {
    if (m_state == STATE_STOPPING || m_state == STATE_FINISHED)
        return;
    if (m_buffer) {
        // The fade holds its own reference: the old piece fades while the next one starts.
        if (SndGetDevice()->IsPlaying(m_buffer))
            SndDecodeFade(m_buffer, m_fadeMs, m_info.currentVolume);
        SndGetDevice()->ReleaseSound(m_buffer);
        m_buffer = nullptr;
    }
    if (m_decodeTask) {
        // Stopping before the callback is set: a task already gone calls it at once.
        m_state = STATE_STOPPING;
        SndDecodeSetCallback(m_decodeTask, OnTaskEnd, this);
    } else {
        m_state = STATE_FINISHED;
    }
}

// ---------------------------------------------------------------------------

HMusic SndMusicCreate(const wchar_t name[], const SndInfo& info) {
    ASSERT(name);
    ASSERT(!(info.flags & SND_FLAG_NO_HANDLE));
    CMusicHandle* object = new CMusicHandle;
    HMusic music = HandleFromRec<HMusic>(HandleCreate(object, "HMusic", HANDLE_KEY_MUSIC, nullptr, nullptr));
    // The caller still gets a handle, but with no piece behind it, so SndMusicIsAlive returns
    // false.
    if (SndIsNullDevice())
        return music;
    CSndMusic* piece = new CSndMusic(name, info, object);
    // Only the latest waiting request would ever play: the others go now, so
    // that requests in a burst cannot pile up behind a long unbroken piece.
    DeleteWaiting();
    // An unbroken piece plays to its end. With A unbroken and B waiting, a request for C deletes
    // B, and C starts after A.
    if (CSndMusic* current = s_musicList.Head(); current && !(current->m_info.flags & SND_FLAG_UNBROKEN))
        current->Stop();
    s_musicList.Link(piece);
    return music;
}

// True for a waiting or stopping piece too, until it is deleted.
bool SndMusicIsAlive(HMusic music) {
    const CMusicHandle* object = HandleOf(music);
    return object && object->m_music;
}

// The handle must be valid, but its piece may already be gone.
void SndMusicSetVolume(HMusic music, float volume) {
    ASSERT(music);
    if (CSndMusic* piece = HandleOf(music)->m_music) {
        piece->m_info.baseVolume = VolumeToMillibels(volume);
        piece->UpdateVolume();
    }
}

void SndMusicUpdate() {
    CSndMusic* current = s_musicList.Head();
    if (!current || current->Step())
        return;
    // Requests drop the pieces that waited before them: the one left plays.
    delete current;
}

void SndMusicUpdateTypeVolume(unsigned type) {
    if (type != SND_TYPE_MUSIC && type != SND_NUM_TYPES)
        return;
    // Waiting pieces need no update, as Step computes their volume when they start.
    if (CSndMusic* current = s_musicList.Head())
        current->UpdateVolume();
}

// Stops an unbroken piece as well.
void SndMusicStopAll() {
    DeleteWaiting();
    if (CSndMusic* current = s_musicList.Head())
        current->Stop();
}

void SndMusicFadeOut(unsigned ms) {
    DeleteWaiting();
    if (CSndMusic* current = s_musicList.Head()) {
        // Set before Stop, which reads it to start the fade.
        current->m_fadeMs = ms < SND_MUSIC_MAX_FADE_MS ? ms : SND_MUSIC_MAX_FADE_MS;
        current->Stop();
    }
}

// Starts no fade. The device must still exist, because the destructor releases the buffer through
// it.
void SndMusicDestroyAll() {
    while (CSndMusic* piece = s_musicList.Head())
        delete piece;
}

void SndMusicOnVariable(unsigned key, unsigned value) {
    if (key == SNDVAR_MUSIC_STATE)
        s_params[1] = value;
    else if (key == SNDVAR_MUSIC_MOOD)
        s_params[2] = value;
}

void SndMusicSetParams(unsigned p3, unsigned p4, unsigned p5) {
    s_params[3] = p3;
    s_params[4] = p4;
    s_params[5] = p5;
}

unsigned SndMusicTestCount() {
    unsigned count = 0;
    for (CSndMusic* piece = s_musicList.Head(); piece; piece = s_musicList.Next(piece))
        ++count;
    return count;
}

int SndMusicTestState() {
    const CSndMusic* current = s_musicList.Head();
    return current ? current->m_state : -1;
}

const wchar_t* SndMusicTestName() {
    const CSndMusic* current = s_musicList.Head();
    return current ? current->m_name : nullptr;
}

unsigned SndMusicTestFadeMs() {
    const CSndMusic* current = s_musicList.Head();
    return current ? current->m_fadeMs : 0;
}
