// The base frame's page machine under a screen of the test's own, with the
// store service's results posted as the event system would: the open shows
// the link page behind the wait box, the item list the start page, the
// cart's lines follow in the navigation bar's drop-down, failures open their
// error boxes, and leaving with an empty cart closes the store.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// The account tests' network fixture needs the client's records first.
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/account/tests/actnettest.h"
#include "qm/ui/store/store.h"
#include "qm/ui/store/storeint.h"
#include "qm/ui/store/storeservice.h"
#include "qm/ui/store/tests/storetest.h"

namespace {

// Drives a store frame, placed under a bare parent screen, through posted service results and
// checks which child frames exist, are enabled or are shown. Open builds the store and comes first
// in a test, because Child, Shows and Panel look frames up under m_store. The account result is
// posted next, then an item list, whose zeroed record stands for success. ScreenProc gathers the
// ids of the notifications that reach the screen in this list. SetUp empties it, so the closing
// tests can take its last entry as the store's final word.
std::vector<unsigned> g_notified;

int ScreenProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY)
        g_notified.push_back(((const FrameMsgNotify*)p1)->notifyId);
    return FrameDefProc(hdr, p1, p2);
}

class StoreBase : public ActNetTest {
protected:
    void SetUp() override {
        ActNetTest::SetUp();
        g_notified.clear();
        // The price tables are not part of the fixture or the cart, so prices from an earlier test
        // would otherwise still be there to read.
        StorePricesReset();
        m_screen = FrameCreate(0, 0, 0, ScreenProc, 0, L"Screen");
        FrameSetRect(m_screen, {0, 0}, {800, 600});
    }
    void Open() {
        const StoreOpenParam param = {7, 0, 0};
        // The parameter goes in by address and ends with Open, so the frame has to take what it
        // needs from it during creation.
        m_store = FrameCreate(m_screen, 0, 4, StoreProc, (uintptr_t)&param, L"Store");
        FrameSetRect(m_store, {0, 0}, {800, 600});
        FrameLayoutPass();
    }
    FrameId Child(unsigned code) const { return FrameGetChild(m_store, code); }
    // Needs the child to exist and to be enabled. A page that was left stays as a disabled child,
    // so Child still finds it while Shows answers false.
    bool Shows(unsigned code) const {
        const FrameId child = Child(code);
        return child && FrameIsEnabled(child);
    }
    void PostItems(unsigned count, uint32_t currency = 1) {
        auto table = std::make_unique<NetCliStoreTableResult>();
        memset(table.get(), 0, sizeof(*table));
        table->value1 = currency;
        table->count = count;
        for (unsigned i = 0; i < count; ++i) {
            // The product codes run from 1, so PostItems(3) lists the codes 1, 2 and 3; item 0 has
            // code 1 and takes its price from the first entry.
            table->entries[i].value = i + 1;
            const float price = 9.99f;
            // Byte 4 is the second float of the block, the column of currency 1. The other columns
            // keep the zero from the memset.
            memcpy(table->entries[i].data1 + 4, &price, 4);
        }
        PostEvent(STORE_EVENT_ITEMS, table.get(), sizeof(*table));
        FrameLayoutPass();
    }
    // The cart is reached by a broadcast that carries the address of the local pointer. It stays
    // null when no frame answers, so tests assert on it before use.
    CStoreShopCart* Cart() {
        CStoreShopCart* cart = nullptr;
        FrameBroadcast(STORE_MSG_GET_CART, &cart, 0);
        return cart;
    }
    FrameId Panel() const { return FrameGetChild(Child(STORE_CHILD_NAVBAR), 3); }
    FrameId m_screen = 0, m_store = 0;
};

TEST_F(StoreBase, OpensOnTheLinkPageBehindTheWaitBoxAndReachesTheStartPage) {
    Open();
    EXPECT_TRUE(Shows(STORE_CHILD_LINK));
    EXPECT_TRUE(Shows(STORE_CHILD_CANCEL));
    EXPECT_TRUE(Child(STORE_CHILD_NEXT));
    EXPECT_FALSE(FrameIsEnabled(Child(STORE_CHILD_NEXT)));  // no next link yet
    EXPECT_TRUE(Shows(STORE_CHILD_LOGO));
    EXPECT_TRUE(Child(STORE_CHILD_OPEN_WAIT));
    EXPECT_FALSE(Child(STORE_CHILD_START));
    PostError(STORE_EVENT_ACCOUNT, 0);
    EXPECT_FALSE(Child(STORE_CHILD_OPEN_WAIT));
    PostItems(3);
    EXPECT_TRUE(Shows(STORE_CHILD_START));
    EXPECT_TRUE(Shows(STORE_CHILD_NAVBAR));
    EXPECT_FALSE(FrameIsEnabled(Child(STORE_CHILD_LINK)));  // faded out, not destroyed
    EXPECT_FALSE(FrameIsShown(Child(STORE_CHILD_LINK)));
    EXPECT_TRUE(FrameIsShown(Child(STORE_CHILD_START)));
    ASSERT_TRUE(Cart());
    EXPECT_EQ(Cart()->GetCurrency(), 1);
    float price[4];
    StoreGetPrice(0, price);
    EXPECT_EQ(price[1], 9.99f);
}

TEST_F(StoreBase, TheDropDownFollowsTheCartsLines) {
    Open();
    PostError(STORE_EVENT_ACCOUNT, 0);
    PostItems(3);
    CStoreShopCart* cart = Cart();
    ASSERT_TRUE(cart);
    const FrameId checkoutTab = FrameGetChild(Child(STORE_CHILD_NAVBAR), 1);
    EXPECT_FALSE(FrameIsEnabled(checkoutTab));
    cart->AddItem(1);
    cart->AddItem(54);
    FrameLayoutPass();
    // The panel's lines are its children from 100 on in cart order, so item 1 is at 100 and item
    // 54 at 101.
    const FrameId panel = Panel();
    ASSERT_TRUE(FrameGetChild(panel, 100));
    ASSERT_TRUE(FrameGetChild(panel, 101));
    EXPECT_TRUE(FrameIsEnabled(checkoutTab));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(panel, 1)));
    cart->SetQuantity(1, 0);  // kept, but the checkout is blocked
    EXPECT_TRUE(FrameGetChild(panel, 100));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(panel, 1)));
    cart->RemoveItem(1);
    cart->RemoveItem(54);
    EXPECT_FALSE(FrameIsEnabled(checkoutTab));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(panel, 100)));  // going
}

TEST_F(StoreBase, FailuresOpenTheirErrorBoxes) {
    const struct {
        unsigned event;
        uint32_t result;
        unsigned box;
    } cases[] = {
        {STORE_EVENT_ACCOUNT, 5, STORE_CHILD_ERROR_ACCOUNT},
        {STORE_EVENT_ACCOUNT, STORE_RESULT_BUSY, STORE_CHILD_ERROR_BUSY},
        {STORE_EVENT_ITEMS, 7, STORE_CHILD_ERROR_ITEMS},
        {STORE_EVENT_PURCHASE, 9, STORE_CHILD_ERROR_PURCHASE},
    };
    // The first two cases share an event and differ in the result alone, which picks the box.
    // Destroying the store after each case lets the next Open start without the box of the one
    // before.
    for (const auto& c : cases) {
        Open();
        PostError(c.event, c.result);
        EXPECT_TRUE(Child(c.box)) << c.event << " " << c.result;
        FrameDestroy(m_store);
    }
    // A list beyond its tables is refused whole, as a failed one.
    Open();
    PostError(STORE_EVENT_ACCOUNT, 0);
    // Currencies run from 0 to 3, so 4 is the first one refused. The record's own error field is
    // zero here; the check on its contents opens the box.
    PostItems(2, 4);
    EXPECT_TRUE(Child(STORE_CHILD_ERROR_ITEMS));
    EXPECT_FALSE(Child(STORE_CHILD_START));
}

TEST_F(StoreBase, LeavingWithAnEmptyCartCloses) {
    Open();
    PostError(STORE_EVENT_ACCOUNT, STORE_RESULT_NO_ACCOUNT);
    PostItems(1);
    const FrameId leave = FrameGetChild(Child(STORE_CHILD_NAVBAR), 2);
    FrameSendMsg(leave, STORE_TAB_MSG_CLICK, nullptr, nullptr);
    // Leaving disables the store frame at once and sends the screen notification 6, which must be
    // the last one it gets.
    EXPECT_FALSE(FrameIsEnabled(m_store));
    ASSERT_FALSE(g_notified.empty());
    EXPECT_EQ(g_notified.back(), 6u);
}

TEST_F(StoreBase, CancelOnTheFirstPageLeaves) {
    Open();
    PostError(STORE_EVENT_ACCOUNT, STORE_RESULT_BUSY);
    // The busy box is taken away first, so the cancel button is clicked with the first page alone
    // in front.
    FrameDestroy(Child(STORE_CHILD_ERROR_BUSY));
    Click(Child(STORE_CHILD_CANCEL));
    EXPECT_FALSE(FrameIsEnabled(m_store));
    ASSERT_FALSE(g_notified.empty());
    EXPECT_EQ(g_notified.back(), 6u);
}

}  // namespace
