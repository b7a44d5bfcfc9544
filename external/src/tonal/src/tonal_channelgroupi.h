#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

class ChannelI;
class DSPI;
class SystemI;

// Channels under one volume, pitch, pause and mute, mixed into one DSP unit.
// Groups form a tree below the master group; volume and pitch multiply down
// it, pause and mute hold for everything below a group that has them.
class ChannelGroupI {
public:
    ChannelGroupI();

    // Channels and child groups fall back to the master group.
    TonalResult release();
    TonalResult setVolume(float value);
    TonalResult setPitch(float value);
    TonalResult updateVolume();
    TonalResult updatePitch();
    TonalResult setPaused(bool flag, bool store);
    TonalResult setMute(bool flag, bool store);
    TonalResult addGroup(ChannelGroupI* child);
    TonalResult getNumGroups(int32_t* count) const;
    TonalResult getName(char* buffer, int32_t length) const;

    // Whether this group or one above it is paused (muted).
    bool chainPaused() const;
    bool chainMuted() const;

    // Membership of a channel: linked at the front, counted.
    void addChannel(ChannelI* channel);
    static void RemoveChannel(ChannelI* channel);

    TonalLink link;  // the parent's children, or the system's groups
    SystemI* system = nullptr;
    DSPI* headUnit = nullptr;  // where the group's sound leaves it
    DSPI* mixUnit = nullptr;   // what its channels and children feed
    int32_t reserved = 0;
    ChannelGroupI* parent = nullptr;
    ChannelGroupI* children = nullptr;  // inert head, made with the first child
    TonalLink channels;
    int32_t numChannels = 0;
    char* name = nullptr;
    float volume = 1.0f;
    float effectiveVolume = 1.0f;
    uint32_t cleared[2] = {};
    float directLevel = 1.0f;
    float reverbLevel = 1.0f;
    float pitch = 1.0f;
    float effectivePitch = 1.0f;
    uint8_t mute = 0;
    uint8_t paused = 0;

private:
    TonalResult setFlag(uint8_t ChannelGroupI::*field, TonalResult (ChannelI::*apply)(), bool flag, bool store);
};

// Builds a group with its head unit, queued under the target unit when the system mixes in software.
TonalResult ChannelGroupCreate(SystemI* system, const char* name, ChannelGroupI** group);

}  // namespace tonal
