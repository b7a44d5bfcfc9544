/*
 * Builds channel groups, tears them down and pushes their settings down the tree. A setter stores
 * the group's own value and then walks its child groups and channels: volume and pitch travel as
 * products already worked out in the parent, while pause and mute make the channels look up their
 * chain again. Groups and channels hang in rings of links that point back at their owners, so a
 * move is an unlink followed by a relink, and the counts and parent pointers have to follow in the
 * same call.
 */
#include "external/src/tonal/src/tonal_channelgroupi.h"

#include <new>

#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_channelgroupi"

namespace tonal {

namespace {

ChannelGroupI* GroupOf(TonalLink* link) {
    return static_cast<ChannelGroupI*>(link->owner);
}

ChannelI* ChannelOf(TonalLink* link) {
    return static_cast<ChannelI*>(link->owner);
}

// The first failure of a sequence is the one answered.
void Keep(TonalResult& first, TonalResult next) {
    if (first == RESULT_OK)
        first = next;
}

}  // namespace

ChannelGroupI::ChannelGroupI() {
    link.init();
    link.owner = this;
    // The list walks cast a link's owner back to its object. This ring is a bare head that no walk
    // casts, so its owner stays null.
    channels.init();
    channels.owner = nullptr;
}

TonalResult ChannelGroupCreate(SystemI* system, const char* name, ChannelGroupI** group) {
    if (!group)
        return RESULT_INVALID_PARAM;
    *group = nullptr;
    void* memory = TONAL_CALLOC(sizeof(ChannelGroupI));
    if (!memory)
        return RESULT_MEMORY;
    auto* made = new (memory) ChannelGroupI;
    made->system = system;
    // Listed before the steps that can fail, so that the system can still find the group, and
    // release() can unlink it, when one of them does.
    system->channelGroups.link.prepend(&made->link);
    if (name && !(made->name = TonalStrDup(name)))
        return RESULT_MEMORY;  // stays listed without a name; close releases it
    TonalResult result = system->createChannelGroupHead(name, &made->headUnit);
    if (result != RESULT_OK) {
        made->release();
        return result;
    }
    // Head and mix start out as one unit, and release() compares the two so that this unit is not
    // released twice.
    made->mixUnit = made->headUnit;
    if (name && TonalStrCmp(name, "music") == 0 && system->output)
        system->output->musicGroup = made;
    *group = made;
    return RESULT_OK;
}

TonalResult SystemI::createChannelGroup(const char* name, ChannelGroupI** group) {
    return ChannelGroupCreate(this, name, group);
}

TonalResult SystemI::getMasterChannelGroup(ChannelGroupI** group) {
    if (!group)
        return RESULT_INVALID_PARAM;
    *group = masterChannelGroup;
    return masterChannelGroup ? RESULT_OK : RESULT_UNINITIALIZED;
}

TonalResult ChannelGroupI::release() {
    ChannelGroupI* master = system->masterChannelGroup;
    // The master cannot go while the system still names it. Once that pointer is null, release()
    // takes the closing path, which drops the channels and hands child groups back to the system's
    // list.
    if (this == master)
        return RESULT_INVALID_HANDLE;
    // addChannel() and RemoveChannel() both take the channel out of this ring, so reading the
    // first entry again and again ends the loop.
    while (!channels.empty()) {
        ChannelI* channel = ChannelOf(channels.next);
        if (master) {
            master->addChannel(channel);
            channel->updateVolume(true);
            channel->updateFrequency();
            channel->updatePaused();
            channel->updateMute();
        } else {
            RemoveChannel(channel);
        }
    }
    if (mixUnit && mixUnit != headUnit)
        mixUnit->release(true);
    if (headUnit)
        headUnit->release(true);
    mixUnit = headUnit = nullptr;
    if (name)
        TONAL_FREE(name);
    name = nullptr;
    if (children) {
        while (!children->link.empty()) {
            ChannelGroupI* child = GroupOf(children->link.next);
            if (master) {
                master->addGroup(child);
            } else {
                // The system is closing: its list releases the orphans.
                child->link.unlink();
                child->parent = nullptr;
                system->channelGroups.link.prepend(&child->link);
            }
        }
        // addGroup() built this head with placement new and gave it no system, so it is destroyed
        // and freed by hand and cannot go through release().
        children->~ChannelGroupI();
        TONAL_FREE(children);
        children = nullptr;
    }
    if (system->output && system->output->musicGroup == this)
        system->output->musicGroup = nullptr;
    link.unlink();
    // The object frees itself here, so neither this function nor its caller may touch the group
    // afterwards.
    this->~ChannelGroupI();
    TONAL_FREE(this);
    return RESULT_OK;
}

TonalResult ChannelGroupI::setVolume(float value) {
    volume = value > 1.0f ? 1.0f : (value >= 0.0f ? value : 0.0f);  // NaN gives 0
    return updateVolume();
}

TonalResult ChannelGroupI::setPitch(float value) {
    // Written as a negation so that NaN is refused as well, where setVolume() turns it into 0.
    // There is no upper limit.
    if (!(value >= 0.0f))
        return RESULT_INVALID_PARAM;
    pitch = value;
    return updatePitch();
}

TonalResult ChannelGroupI::updateVolume() {
    const float before = effectiveVolume;
    // Must be set before the children are visited, because they read it through their parent. With
    // 0.5 in the parent and 0.5 here the product is 0.25, and a child at 0.5 then gets 0.125.
    effectiveVolume = (parent ? parent->effectiveVolume : 1.0f) * volume;
    const bool changed = effectiveVolume != before;
    TonalResult result = RESULT_OK;
    if (children)
        for (TonalLink* l = children->link.next; l != &children->link; l = l->next)
            Keep(result, GroupOf(l)->updateVolume());
    for (TonalLink* l = channels.next; l != &channels; l = l->next)
        Keep(result, ChannelOf(l)->updateVolume(changed));
    return result;
}

TonalResult ChannelGroupI::updatePitch() {
    effectivePitch = (parent ? parent->effectivePitch : 1.0f) * pitch;
    TonalResult result = RESULT_OK;
    if (children)
        for (TonalLink* l = children->link.next; l != &children->link; l = l->next)
            Keep(result, GroupOf(l)->updatePitch());
    for (TonalLink* l = channels.next; l != &channels; l = l->next)
        Keep(result, ChannelOf(l)->updateFrequency());
    return result;
}

// Pause and mute are not passed down as values: each channel asks its chain
// of groups again.
TonalResult ChannelGroupI::setFlag(uint8_t ChannelGroupI::*field, TonalResult (ChannelI::*apply)(), bool flag,
                                   bool store) {
    // The flag is stored in the group that was asked and nowhere below it, so a child paused on
    // its own stays paused when its parent resumes. With store false the value of flag has no
    // effect and the call just makes the channels apply their chain again.
    if (store)
        this->*field = flag;
    TonalResult result = RESULT_OK;
    if (children)
        for (TonalLink* l = children->link.next; l != &children->link; l = l->next)
            Keep(result, GroupOf(l)->setFlag(field, apply, flag, false));
    for (TonalLink* l = channels.next; l != &channels; l = l->next)
        Keep(result, (ChannelOf(l)->*apply)());
    return result;
}

TonalResult ChannelGroupI::setPaused(bool flag, bool store) {
    return setFlag(&ChannelGroupI::paused, &ChannelI::updatePaused, flag, store);
}

TonalResult ChannelGroupI::setMute(bool flag, bool store) {
    return setFlag(&ChannelGroupI::mute, &ChannelI::updateMute, flag, store);
}

bool ChannelGroupI::chainPaused() const {
    for (const ChannelGroupI* g = this; g; g = g->parent)
        if (g->paused)
            return true;
    return false;
}

bool ChannelGroupI::chainMuted() const {
    for (const ChannelGroupI* g = this; g; g = g->parent)
        if (g->mute)
            return true;
    return false;
}

TonalResult ChannelGroupI::addGroup(ChannelGroupI* child) {
    if (!child)
        return RESULT_INVALID_PARAM;
    // A group under itself would make the tree a loop.
    for (const ChannelGroupI* g = this; g; g = g->parent)
        if (g == child)
            return RESULT_INVALID_PARAM;
    // From here the child is in no ring until the append below. Its head unit is cut from its old
    // target before it is queued under this group's mix unit.
    child->link.unlink();
    if (child->headUnit) {
        TonalResult result = child->headUnit->queueDisconnectAll(false, true);
        if (result != RESULT_OK)
            return result;
    }
    if (!children) {
        void* memory = TONAL_CALLOC(sizeof(ChannelGroupI));
        if (!memory)
            return RESULT_MEMORY;
        children = new (memory) ChannelGroupI;
        // The constructor made the link point at the group itself; null marks it as a head that
        // stands for no group.
        children->link.owner = nullptr;
    }
    children->link.append(&child->link);
    if (mixUnit && child->headUnit) {
        TonalResult result = mixUnit->addInputQueued(child->headUnit, nullptr, nullptr, DSP_COMMAND_CONNECT);
        if (result != RESULT_OK)
            return result;
    }
    // Has to come before the updates below, since they climb or multiply through parent. Passing
    // store as false keeps the child's own pause and mute.
    child->parent = this;
    TonalResult result = child->setPaused(paused, false);
    Keep(result, child->setMute(mute, false));
    Keep(result, child->updateVolume());
    Keep(result, child->updatePitch());
    return result;
}

TonalResult ChannelGroupI::getNumGroups(int32_t* count) const {
    if (!count)
        return RESULT_INVALID_PARAM;
    // Counts direct children, not the groups below them.
    int32_t n = 0;
    if (children)
        for (const TonalLink* l = children->link.next; l != &children->link; l = l->next)
            ++n;
    *count = n;
    return RESULT_OK;
}

TonalResult ChannelGroupI::getName(char* buffer, int32_t length) const {
    if (!buffer || length <= 0)
        return RESULT_INVALID_PARAM;
    TonalStrCopyBounded(buffer, name ? name : "", length);
    return RESULT_OK;
}

void ChannelGroupI::addChannel(ChannelI* channel) {
    // Leaves the old group first so that its count drops. The channel may also be in no group, or
    // already in this one.
    RemoveChannel(channel);
    channels.prepend(&channel->groupLink);
    ++numChannels;
    channel->group = this;
}

void ChannelGroupI::RemoveChannel(ChannelI* channel) {
    // A channel may name a group without being linked in it (a fresh slot).
    if (channel->group && channel->groupLink.next != &channel->groupLink) {
        // A link that points at itself is in no ring, and such a channel was never counted, so the
        // count is lowered just for linked ones.
        channel->groupLink.unlink();
        --channel->group->numChannels;
    }
    channel->group = nullptr;
}

}  // namespace tonal
