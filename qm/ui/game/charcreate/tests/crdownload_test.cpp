// The creation doll's download list on the recording back-end: entries by
// equipment slot (one per slot, none for the weapons), the icons placed after
// the label and sliding on driven frame times, and the shared icons made with
// the first list and released with the last.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/handle.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/frame/frmint.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/game/charcreate/crdownload.h"
#include "qm/ui/tests/uitest.h"

namespace {

class CrDownloadTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_device = new UiCtlTestDevice;
        m_parent = FrameCreate(0, 0, 0, FrameDefProc, 0, L"Doll");
        m_list = MakeList(0);
    }
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        UiTest::TearDown();
    }
    FrameId MakeList(unsigned code) { return FrameCreate(m_parent, 0, code, CrDownloadProc, 0, L"Download"); }
    void Add(unsigned slot) { FrameSendMsg(m_list, CR_DOWNLOAD_MSG_ADD, (void*)(uintptr_t)slot, nullptr); }
    void Remove(unsigned slot) { FrameSendMsg(m_list, CR_DOWNLOAD_MSG_REMOVE, (void*)(uintptr_t)slot, nullptr); }
    void Render(float frameTime) { FrameBroadcastInternal(FRAME_MSG_RENDER, &frameTime, nullptr); }
    FrameId Icon(unsigned slot) const { return FrameGetChild(m_list, slot + 1); }
    float IconX(unsigned slot) const {
        FramePosition position = {};
        FrameGetPosition(Icon(slot), &position);
        return position.x0;
    }
    // Where the first icon stands: after the label and its gap.
    float First() const {
        return FrameMeasureUnbounded(FrameGetChild(m_list, CR_DOWNLOAD_CHILD_LABEL)).x + CR_DOWNLOAD_LABEL_GAP;
    }
    UiCtlTestDevice* m_device = nullptr;
    FrameId m_parent = 0, m_list = 0;
};

}  // namespace

TEST(CrDownload, SlotIcons) {
    const unsigned expected[] = {CR_DOWNLOAD_NO_ICON, CR_DOWNLOAD_NO_ICON, 2, 3, 4, 5, 6, 2, 2};
    for (unsigned slot = 0; slot < std::size(expected); ++slot)
        EXPECT_EQ(CrDownloadSlotIcon(slot), expected[slot]) << slot;
    EXPECT_EQ(CrDownloadSlotIcon(9), CR_DOWNLOAD_NO_ICON);
    EXPECT_EQ(CrDownloadSlotIcon(~0u), CR_DOWNLOAD_NO_ICON);
}

TEST_F(CrDownloadTest, EntriesByEquipmentSlot) {
    for (unsigned slot : {2u, 3u, 3u, 0u, 1u, 7u, 9u})
        Add(slot);
    // One icon per slot with an icon, in the order they came, none for the weapons.
    struct Expected {
        unsigned slot;
        bool icon;
        float x;
    };
    const float x0 = First();
    const Expected cases[] = {
        {0, false, 0}, {1, false, 0}, {2, true, x0}, {3, true, x0 + 28}, {7, true, x0 + 56}, {4, false, 0},
    };
    for (const Expected& c : cases) {
        ASSERT_EQ(Icon(c.slot) != 0, c.icon) << c.slot;
        if (!c.icon)
            continue;
        EXPECT_EQ(IconX(c.slot), c.x) << c.slot;
        EXPECT_EQ(CtlImageListGetImageIndex(Icon(c.slot)), CrDownloadSlotIcon(c.slot)) << c.slot;
    }
    EXPECT_FALSE(FrameGetChild(m_list, 10));
    // Removing a slot without an entry changes nothing.
    Remove(4);
    Remove(0);
    Render(1);
    EXPECT_EQ(IconX(7), x0 + 56);
}

TEST_F(CrDownloadTest, RemovingTheMiddleSlidesTheLastLeft) {
    for (unsigned slot : {2u, 3u, 5u})
        Add(slot);
    const float x0 = First();
    Remove(3);
    // Progress grows by the frame time: the slide of 28 pixels takes one second.
    struct Step {
        float frameTime, x;
    };
    const Step steps[] = {{0, x0 + 56}, {0.25f, x0 + 49}, {0.5f, x0 + 35}, {0.25f, x0 + 28}, {1, x0 + 28}};
    for (const Step& s : steps) {
        Render(s.frameTime);
        EXPECT_FLOAT_EQ(IconX(5), s.x);
        EXPECT_FLOAT_EQ(IconX(2), x0);
    }
    // A slot added again while its old icon fades gets a fresh one at the end.
    Add(3);
    ASSERT_TRUE(Icon(3));
    EXPECT_EQ(IconX(3), x0 + 56);
    EXPECT_EQ(FrameGetOpacity(Icon(3)), 0);  // fading in
    // A slide caught half-way starts again from where the icon stands.
    Remove(2);
    Render(0.5f);
    EXPECT_FLOAT_EQ(IconX(5), x0 + 14);
    EXPECT_FLOAT_EQ(IconX(3), x0 + 42);
}

TEST_F(CrDownloadTest, IconsMadeOnceAndReleasedWithTheLastList) {
    const HFrameImageList icons = CrDownloadImageList();
    ASSERT_TRUE(icons);
    const FrameId second = MakeList(1);
    EXPECT_EQ(CrDownloadImageList(), icons);
    Add(2);
    HFrameImageList shown = nullptr;
    unsigned index = 0;
    CtlImageListGetImage(Icon(2), &shown, &index);
    EXPECT_TRUE(shown);
    EXPECT_EQ(index, 2u);
    HandleCloseSafe(HandleToRec(shown));
    FrameDestroy(m_list);
    EXPECT_TRUE(CrDownloadImageList());
    FrameDestroy(second);
    EXPECT_FALSE(CrDownloadImageList());
    // A new list makes them again.
    m_list = MakeList(0);
    EXPECT_TRUE(CrDownloadImageList());
}
