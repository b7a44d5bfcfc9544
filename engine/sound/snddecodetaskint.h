// The task families of the decode thread.
#pragma once

#include "engine/sound/snddecodeint.h"

// The clock fades measure by: the sound system's when tests drive it.
unsigned SndDecodeClock();

// Decodes a whole MP3 file into memory, then makes the device sound.
class CDecodeTaskMp3 : public CDecodeTask {
public:
    CDecodeTaskMp3(const void* data, unsigned bytes, uint32_t flags, CSndFilter* filter);
    ~CDecodeTaskMp3() override;
    bool Step() override;
    unsigned GetInterval() const override;

private:
    bool DecodeChunk();

    TArray<uint8_t> m_data;
    TArray<uint8_t> m_pcm;
    uint32_t m_leadTrim = 0;
    uint32_t m_tailTrim = 0;
    bool m_opened = false;
    Mp3Decoder m_decoder;
};

// Keeps a looping ring buffer filled ahead of the play cursor.
class CDecodeTaskStream : public CDecodeTask {
public:
    bool Step() override;
    unsigned GetInterval() const override;
    bool GetPlace(uint64_t* played, uint64_t* length) const override;

protected:
    CDecodeTaskStream(uint32_t flags, CSndFilter* filter);
    // Finds the format, ring size and chunk, then OpenRing.
    virtual bool Open() = 0;
    // Fills dest, written the bytes of sound at its start; false once the
    // source has ended (the rest is then silent).
    virtual bool Read(void* dest, unsigned bytes, unsigned* written) = 0;
    virtual void OnEnd() {}
    bool OpenRing();

    unsigned m_writePos = 0;
    unsigned m_chunk = 0;
    uint64_t m_length = 0;  // of the whole source in bytes of PCM, 0 when unknown; set by Open

private:
    bool Fill();
    // The bytes played once the cursor, last seen where the count ends, is at play.
    uint64_t PlayedTo(uint64_t seen, unsigned play) const {
        return seen + (play + m_size - (unsigned)(seen % m_size)) % m_size;
    }
    // The bytes of the source played up to the cursor the thread last saw:
    // modulo the ring's size, that cursor.
    std::atomic<uint64_t> m_played{0};
    bool ReadFiltered(void* dest, unsigned bytes, unsigned* written);
};

class CDecodeTaskMp3Stream : public CDecodeTaskStream {
public:
    CDecodeTaskMp3Stream(const void* data, unsigned bytes, uint32_t flags, CSndFilter* filter);

protected:
    bool Open() override;
    bool Read(void* dest, unsigned bytes, unsigned* written) override;

private:
    TArray<uint8_t> m_data;
    const uint8_t* m_stream = nullptr;  // past the header
    unsigned m_streamBytes = 0;
    Mp3Decoder m_decoder;
};

// The music add-on's stream.
class CDecodeTaskAddon : public CDecodeTaskStream {
public:
    explicit CDecodeTaskAddon(uint32_t streamId);
    ~CDecodeTaskAddon() override;

protected:
    bool Open() override;
    bool Read(void* dest, unsigned bytes, unsigned* written) override;

private:
    uint32_t m_id;
};

// Lowers a sound's volume to silence; the sound is released with the task.
class CDecodeTaskFade : public CDecodeTask {
public:
    CDecodeTaskFade(SndDeviceSound* sound, unsigned ms, int baseVolume, unsigned startMs);
    bool Step() override;
    unsigned GetInterval() const override;

private:
    unsigned m_ms;
    unsigned m_startMs;
    int m_baseVolume;
};
