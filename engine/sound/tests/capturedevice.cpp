/*
 * Plays the part of a sound device in plain memory. CreateSound and DuplicateSound put their
 * objects in m_all, which keeps them until the device itself is destroyed, so tests can still
 * inspect a released sound. m_created lists the originals in creation order and gives the index n
 * its meaning; copies have no index. Each method here takes the non-recursive m_lock itself, so
 * none of them may call another.
 */
#include "engine/sound/tests/capturedevice.h"

#include <gtest/gtest.h>

#include <cstring>

unsigned CCaptureDevice::Created() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return (unsigned)m_created.size();
}

unsigned CCaptureDevice::Duplicated() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_duplicated;
}

unsigned CCaptureDevice::Live() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_live;
}

std::vector<uint8_t> CCaptureDevice::CreatedData(unsigned n) const {
    std::lock_guard<std::mutex> lock(m_lock);
    // Returns a copy of the bytes, which the test can read while another thread goes on writing to
    // the sound. An index out of range gives an empty vector.
    return n < m_created.size() ? *m_created[n]->data : std::vector<uint8_t>();
}

bool CCaptureDevice::LoopEnded(unsigned n) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return n < m_created.size() && m_created[n]->loopEnded;
}

std::vector<int> CCaptureDevice::Volumes(const SndDeviceSound* sound) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return Get(sound)->volumes;
}

void CCaptureDevice::SetPosition(unsigned n, unsigned bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    // A failed ASSERT_LT returns from the function, so a bad index fails the test without reaching
    // the write below.
    ASSERT_LT(n, m_created.size());
    m_created[n]->position = bytes;
}

void CCaptureDevice::StopAll() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& sound : m_all)
        sound->playing = false;
}

void CCaptureDevice::AddRefSound(SndDeviceSound* sound) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Released objects stay in memory, so a reference taken too late shows up as a test failure
    // here and not as a stray access.
    EXPECT_GT(Get(sound)->refs, 0);
    ++Get(sound)->refs;
}

SndDeviceSound* CCaptureDevice::CreateSound(uint32_t flags, const SndWaveFormat& format, unsigned bytes,
                                            const void* data) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto sound = std::make_unique<Sound>();
    sound->flags = flags;
    sound->format = format;
    // The buffer starts as zeros and stays so when data is null; a stream fills it later through
    // LockSound.
    sound->data = std::make_shared<std::vector<uint8_t>>(bytes);
    if (data)
        memcpy(sound->data->data(), data, bytes);
    m_created.push_back(sound.get());
    ++m_live;
    m_all.push_back(std::move(sound));
    // The handle is the address of the Sound itself. It stays valid as m_all grows, since only the
    // owning pointers move.
    return reinterpret_cast<SndDeviceSound*>(m_all.back().get());
}

SndDeviceSound* CCaptureDevice::DuplicateSound(SndDeviceSound* source) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_copiesFail)
        return nullptr;
    // Copying the Sound copies its shared_ptr, so both use the same bytes and a write through one
    // is seen by the other. The reference count and volume history start afresh, as those belong
    // to the source.
    auto sound = std::make_unique<Sound>(*Get(source));
    sound->refs = 1;
    sound->volumes.clear();
    ++m_duplicated;
    ++m_live;
    m_all.push_back(std::move(sound));
    return reinterpret_cast<SndDeviceSound*>(m_all.back().get());
}

unsigned CCaptureDevice::GetPlayPosition(SndDeviceSound* sound, unsigned* bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    *bytes = Get(sound)->position;
    return 1;
}

unsigned CCaptureDevice::LockSound(SndDeviceSound* sound, unsigned offset, unsigned bytes, void** first,
                                   unsigned* firstBytes, void** second, unsigned* secondBytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<uint8_t>& data = *Get(sound)->data;
    if (offset >= data.size() || bytes > data.size())
        return 0;
    // A lock that runs past the end wraps to the start. In a 1000-byte ring, 300 bytes from offset
    // 900 come as 100 in the first part and 200 in the second. A caller that passes no second
    // pointer gets just the 100.
    const unsigned toEnd = (unsigned)data.size() - offset;
    *first = data.data() + offset;
    *firstBytes = bytes < toEnd ? bytes : toEnd;
    if (second) {
        *second = bytes > toEnd ? data.data() : nullptr;
        *secondBytes = bytes > toEnd ? bytes - toEnd : 0;
    }
    return 1;
}

void CCaptureDevice::PlaySound(const SndInfo& info, const SndWaveFormat&, SndDeviceSound* sound) {
    std::lock_guard<std::mutex> lock(m_lock);
    Get(sound)->playing = true;
    // The starting volume is recorded too, so the history shows the level a sound began with ahead
    // of later SetVolume calls.
    Get(sound)->volumes.push_back(info.currentVolume);
}

unsigned CCaptureDevice::IsPlaying(SndDeviceSound* sound) {
    std::lock_guard<std::mutex> lock(m_lock);
    return Get(sound)->playing;
}

void CCaptureDevice::ReleaseSound(SndDeviceSound* sound) {
    std::lock_guard<std::mutex> lock(m_lock);
    Sound* s = Get(sound);
    EXPECT_GT(s->refs, 0);
    // Only the last reference stops the sound and lowers the live count.
    if (--s->refs == 0) {
        s->playing = false;
        --m_live;
    }
}

void CCaptureDevice::EndLoop(SndDeviceSound* sound) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Just noted here: the sound plays on until Play brings its cursor to the end of the ring.
    Get(sound)->loopEnded = true;
}

void CCaptureDevice::SetVolume(SndDeviceSound* sound, int millibels) {
    std::lock_guard<std::mutex> lock(m_lock);
    Get(sound)->volumes.push_back(millibels);
}

SndDeviceSound* CCaptureDevice::CreatedSound(unsigned n) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return n < m_created.size() ? reinterpret_cast<SndDeviceSound*>(m_created[n]) : nullptr;
}

bool CCaptureDevice::Playing(unsigned n) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return n < m_created.size() && m_created[n]->playing;
}

bool CCaptureDevice::Play(unsigned n, unsigned bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (n >= m_created.size() || !m_created[n]->playing)
        return false;
    Sound* s = m_created[n];
    const std::vector<uint8_t>& ring = *s->data;
    // In a 4-byte ring with the cursor at 3, playing 5 bytes passes 3, 0, 1, 2, 3 and returns
    // true. If the loop has ended, it passes byte 3, stops at the wrap and returns false. The lock
    // is held throughout, so EndLoop cannot take effect halfway.
    for (; bytes; --bytes) {
        s->played.push_back(ring[s->position]);
        if (++s->position == ring.size()) {
            s->position = 0;
            if (s->loopEnded) {
                s->playing = false;
                return false;
            }
        }
    }
    return true;
}

std::vector<uint8_t> CCaptureDevice::Played(unsigned n) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return n < m_created.size() ? m_created[n]->played : std::vector<uint8_t>();
}

uint64_t CCaptureDevice::Unlocked(unsigned n) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return n < m_created.size() ? m_created[n]->unlocked : 0;
}

void CCaptureDevice::UnlockSound(SndDeviceSound* sound, void*, unsigned firstBytes, void*, unsigned secondBytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Both parts of a wrapped lock count. The first is widened before the addition, so the sum
    // cannot overflow 32 bits.
    Get(sound)->unlocked += (uint64_t)firstBytes + secondBytes;
}
