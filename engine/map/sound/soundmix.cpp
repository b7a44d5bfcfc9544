// A list of playing sounds that are requested anew every frame.
#include <algorithm>

#include "base/rtl/handle.h"
#include "engine/map/sound/soundint.h"

namespace {

const unsigned FADE_DROPPED_MS = 1000;
const unsigned FADE_DISABLED_MS = 500;

void Stop(SoundMixItem* item, unsigned fadeMs) {
    if (!item->sound)
        return;
    SndStopFade(item->sound, fadeMs);
    HandleClose(HandleToRec(item->sound));
    item->sound = nullptr;
}

}  // namespace

SoundMix::~SoundMix() {
    for (SoundMixItem& item : m_items)
        HandleCloseSafe(HandleToRec(item.sound));
}

void SoundMix::Add(int key, const wchar_t* name, float weight) {
    if (!m_enabled)
        return;
    for (SoundMixItem& item : m_items) {
        if (item.key != key)
            continue;
        if (item.stamp == m_stamp) {
            item.weight += weight;
        } else {
            item.stamp = m_stamp;
            item.weight = weight;
        }
        return;
    }
    m_items.Add({0, m_stamp, key, name, nullptr, weight});
}

// Stale items go first, then the current ones beyond the strongest four: a
// walk over items sorted oldest first would move the weakest current item
// into each stale item's place and keep it over stronger ones.
void SoundMix::Update(unsigned soundType) {
    if (!m_enabled || !m_items.Count())
        return;
    for (unsigned i = m_items.Count(); i--;) {
        if (m_items[i].stamp != m_stamp) {
            Stop(&m_items[i], FADE_DROPPED_MS);
            m_items.RemoveUnordered(i);
        }
    }
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const SoundMixItem& a, const SoundMixItem& b) { return a.weight > b.weight; });
    while (m_items.Count() > SOUND_MIX_PLAYING) {
        Stop(m_items.Top(), FADE_DROPPED_MS);
        m_items.Trunc(m_items.Count() - 1);
    }
    float sum = 0;
    for (SoundMixItem& item : m_items) {
        sum += item.weight;
        if (!item.sound && !item.failed) {
            item.sound = SndPlay(item.name, soundType);
            item.failed = item.sound == nullptr;
        }
    }
    const float divisor = sum < 1 ? 1 : sum;
    for (const SoundMixItem& item : m_items) {
        if (item.sound)
            SndSetVolume(item.sound, std::clamp(item.weight / divisor, SND_MIN_VOLUME, SND_MAX_VOLUME));
    }
}

void SoundMix::Enable(bool on) {
    m_enabled = on;
    if (!on)
        StopAll(FADE_DISABLED_MS);
}

void SoundMix::StopAll(unsigned fadeMs) {
    for (SoundMixItem& item : m_items)
        Stop(&item, fadeMs);
    m_items.Clear();
}
