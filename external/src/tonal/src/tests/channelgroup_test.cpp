/*
 * Checks a tree of channel groups through the values it keeps: names, volume, pitch, pause and
 * mute state, channel counts and mixing units. Tests build small trees with Make and addGroup,
 * change one group, then read the effect on the groups below it. Unit connections are queued, so
 * they are read through FirstInput, which runs the queue first. Releasing a group moves its
 * contents to the master group, which itself can't be released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "external/src/tonal/src/tests/sound_fixture.h"
#include "external/src/tonal/src/tonal_channelgroupi.h"
#include "external/src/tonal/src/tonal_dspi.h"

namespace soundtest {
namespace {

class ChannelGroup : public SoundSystem {
protected:
    // Uses EXPECT_EQ because the ASSERT_ macros need a function that returns void. After a failed
    // call that writes nothing the caller gets null.
    ChannelGroupI* Make(const char* name) {
        ChannelGroupI* group = nullptr;
        EXPECT_EQ(system_->createChannelGroup(name, &group), RESULT_OK);
        return group;
    }
    ChannelGroupI* Master() {
        ChannelGroupI* master = nullptr;
        EXPECT_EQ(system_->getMasterChannelGroup(&master), RESULT_OK);
        return master;
    }
    // The unit the first input of `unit` comes from, after the queued changes ran.
    DSPI* FirstInput(DSPI* unit) {
        EXPECT_EQ(DspExecutePending(system_, true), RESULT_OK);
        // Stays null if getInput writes nothing, so a missing input shows up as a failed
        // comparison with the expected unit.
        DSPI* input = nullptr;
        unit->getInput(0, &input, nullptr, true);
        return input;
    }
};

TEST_F(ChannelGroup, GroupsAreNamedAndHeadedByAUnit) {
    ChannelGroupI* master = Master();
    ASSERT_NE(master, nullptr);
    EXPECT_STREQ(master->name, "Tonal master group");
    ASSERT_NE(master->headUnit, nullptr);
    EXPECT_EQ(master->mixUnit, master->headUnit);
    EXPECT_STREQ(master->headUnit->description.name, "ChannelGroup:Tonal master group");

    ChannelGroupI* group = Make("abcdefghijklmnopqrstuvwxyz0123");  // 30 bytes
    // The prefix takes 13 characters and leaves room for 18 of the 30, so the unit's name is 31
    // characters plus the terminator.
    EXPECT_STREQ(group->headUnit->description.name, "ChannelGroup:abcdefghijklmnopqr");
    ChannelGroupI* nameless = Make(nullptr);
    EXPECT_STREQ(nameless->headUnit->description.name, "ChannelGroup");
    char name[8];
    ASSERT_EQ(group->getName(name, sizeof(name)), RESULT_OK);
    // Seven characters and the terminator fill the 8-byte buffer: a long name is cut and still
    // terminated.
    EXPECT_STREQ(name, "abcdefg");
    EXPECT_EQ(system_->createChannelGroup("x", nullptr), RESULT_INVALID_PARAM);

    ChannelGroupI* music = Make("music");
    // Creating a group with this name is enough for the output to point at it; release has to
    // clear that pointer or it would dangle.
    EXPECT_EQ(system_->output->musicGroup, music);
    ASSERT_EQ(music->release(), RESULT_OK);
    EXPECT_EQ(system_->output->musicGroup, nullptr);
    // The others are released by the system's close (the pool check finds leaks).
}

TEST_F(ChannelGroup, VolumeAndPitchMultiplyDownTheTree) {
    ChannelGroupI* parent = Make("parent");
    ChannelGroupI* child = Make("child");
    ChannelGroupI* grandchild = Make("grandchild");
    ASSERT_EQ(parent->addGroup(child), RESULT_OK);
    ASSERT_EQ(child->addGroup(grandchild), RESULT_OK);

    struct Case {
        float parent, child, grandchild;
        float effectiveChild, effectiveGrandchild;
    };
    // Every number is a sum of a few powers of two (0.75 = 0.5 + 0.25), so the products are exact
    // and floats can be compared with EXPECT_EQ.
    const Case cases[] = {
        {0.5f, 0.5f, 1.0f, 0.25f, 0.25f},
        {1.0f, 0.5f, 0.5f, 0.5f, 0.25f},
        {0.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {2.0f, NAN, 1.0f, 0.0f, 0.0f},  // clamped to 1, NaN to 0
        {2.0f, 0.75f, 1.0f, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        // Set from the bottom up: the last change at the top reaches every group below.
        ASSERT_EQ(grandchild->setVolume(c.grandchild), RESULT_OK);
        ASSERT_EQ(child->setVolume(c.child), RESULT_OK);
        ASSERT_EQ(parent->setVolume(c.parent), RESULT_OK);
        EXPECT_EQ(child->effectiveVolume, c.effectiveChild);
        EXPECT_EQ(grandchild->effectiveVolume, c.effectiveGrandchild);
    }

    // Set from the top down this time, so each call has to take in the pitch already set above: 2
    // * 0.5 = 1, then 1 * 3 = 3.
    ASSERT_EQ(parent->setPitch(2.0f), RESULT_OK);
    ASSERT_EQ(child->setPitch(0.5f), RESULT_OK);
    ASSERT_EQ(grandchild->setPitch(3.0f), RESULT_OK);
    EXPECT_EQ(child->effectivePitch, 1.0f);
    EXPECT_EQ(grandchild->effectivePitch, 3.0f);
    // A NaN pitch is refused, whereas a NaN volume is taken as 0; the refused calls leave the
    // earlier 2.0 in place.
    EXPECT_EQ(parent->setPitch(NAN), RESULT_INVALID_PARAM);
    EXPECT_EQ(parent->setPitch(-1.0f), RESULT_INVALID_PARAM);
    EXPECT_EQ(parent->pitch, 2.0f);
}

TEST_F(ChannelGroup, PauseAndMuteHoldForEverythingBelow) {
    ChannelGroupI* parent = Make("parent");
    ChannelGroupI* child = Make("child");
    ChannelGroupI* grandchild = Make("grandchild");
    ASSERT_EQ(parent->addGroup(child), RESULT_OK);
    ASSERT_EQ(child->addGroup(grandchild), RESULT_OK);

    ASSERT_EQ(parent->setPaused(true, true), RESULT_OK);
    // The pause is found through the parents while the group's own flag stays 0, so resuming the
    // parent is enough to resume the groups below.
    EXPECT_TRUE(grandchild->chainPaused());
    EXPECT_EQ(grandchild->paused, 0);
    EXPECT_FALSE(grandchild->chainMuted());
    ASSERT_EQ(parent->setPaused(false, true), RESULT_OK);
    EXPECT_FALSE(grandchild->chainPaused());

    ASSERT_EQ(child->setMute(true, true), RESULT_OK);
    EXPECT_TRUE(grandchild->chainMuted());
    // Mute works downwards only: the parent of a muted group isn't muted.
    EXPECT_FALSE(parent->chainMuted());
    // A group added below a muted one is muted without the flag being its own.
    ChannelGroupI* late = Make("late");
    ASSERT_EQ(grandchild->addGroup(late), RESULT_OK);
    EXPECT_TRUE(late->chainMuted());
    EXPECT_EQ(late->mute, 0);
    int32_t count = 0;
    ASSERT_EQ(grandchild->getNumGroups(&count), RESULT_OK);
    EXPECT_EQ(count, 1);
}

TEST_F(ChannelGroup, ReleasingAGroupHandsItsChannelsAndChildrenToTheMaster) {
    ChannelGroupI* master = Master();
    ChannelGroupI* group = Make("group");
    ChannelGroupI* child = Make("child");
    ASSERT_EQ(group->addGroup(child), RESULT_OK);
    ASSERT_EQ(group->setVolume(0.5f), RESULT_OK);
    EXPECT_EQ(child->effectiveVolume, 0.5f);
    ChannelI* channels = system_->channels;
    EXPECT_EQ(channels[0].group, master);  // a fresh slot names the master group
    group->addChannel(&channels[0]);
    group->addChannel(&channels[0]);  // already there: counted once
    group->addChannel(&channels[1]);
    child->addChannel(&channels[2]);
    // Channels 0 and 1 count; channel 2 belongs to the child and isn't added to its parent's
    // number.
    EXPECT_EQ(group->numChannels, 2);
    // Fresh slots name the master as their group without being counted in it, so the count starts
    // at 0.
    EXPECT_EQ(master->numChannels, 0);
    EXPECT_EQ(FirstInput(group->mixUnit), child->headUnit);

    ASSERT_EQ(group->release(), RESULT_OK);
    EXPECT_EQ(channels[0].group, master);
    EXPECT_EQ(channels[1].group, master);
    // Only the two channels held directly by the released group move; the child keeps its own one
    // and moves as a whole.
    EXPECT_EQ(master->numChannels, 2);
    EXPECT_EQ(child->parent, master);
    // The released group's 0.5 no longer applies, which leaves 1 * 1 under the master.
    EXPECT_EQ(child->effectiveVolume, 1.0f);
    EXPECT_EQ(child->numChannels, 1);
    EXPECT_EQ(FirstInput(master->mixUnit), child->headUnit);
    int32_t outputs = 0;
    ASSERT_EQ(child->headUnit->getNumOutputs(&outputs, true), RESULT_OK);
    // One output means the link to the released group is gone, not merely joined by a second one
    // to the master.
    EXPECT_EQ(outputs, 1);
}

TEST_F(ChannelGroup, TheMasterStaysAndTheTreeHasNoLoops) {
    ChannelGroupI* master = Master();
    ChannelGroupI* group = Make("group");
    ChannelGroupI* child = Make("child");
    ASSERT_EQ(master->addGroup(group), RESULT_OK);
    ASSERT_EQ(group->addGroup(child), RESULT_OK);
    EXPECT_EQ(master->release(), RESULT_INVALID_HANDLE);
    EXPECT_EQ(Master(), master);
    EXPECT_EQ(group->parent, master);
    EXPECT_EQ(group->addGroup(nullptr), RESULT_INVALID_PARAM);
    // The group is already the child's parent, so this would close a loop; the refusal must also
    // leave the existing parent link untouched.
    EXPECT_EQ(child->addGroup(group), RESULT_INVALID_PARAM);
    EXPECT_EQ(group->addGroup(group), RESULT_INVALID_PARAM);
    EXPECT_EQ(child->parent, group);
}

TEST_F(ChannelGroup, WithoutTheSoftwareMixerGroupsHaveNoUnits) {
    ASSERT_EQ(Start(SPEAKERMODE_STEREO, INIT_STREAM_FROM_UPDATE | INIT_SOFTWARE_DISABLE), RESULT_OK);
    ChannelGroupI* master = Master();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->headUnit, nullptr);
    ChannelGroupI* group = Make("group");
    EXPECT_EQ(group->headUnit, nullptr);
    ASSERT_EQ(master->addGroup(group), RESULT_OK);
    ASSERT_EQ(master->setVolume(0.5f), RESULT_OK);
    // Volume is passed down the groups themselves, so it works with no units to carry it.
    EXPECT_EQ(group->effectiveVolume, 0.5f);
}

}  // namespace
}  // namespace soundtest
