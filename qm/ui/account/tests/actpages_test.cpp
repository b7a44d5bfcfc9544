// The address and e-mail pages under a screen of the test's own that keeps
// what they report: complete or not after each change, the country list's
// order, and their records.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/const/constcountry.h"
#include "qm/const/constint.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/tests/actnettest.h"
#include "qm/ui/uimsgbox.h"

namespace {

// ScreenProc appends to this list and the tests read its end through Last(). It outlives a single
// test, so SetUp empties it, and Open empties it again once the page is built.
std::vector<unsigned> g_reports;

// Stands in for the real parent screen. A page tells its parent about its state by a child
// notification, so this procedure notes the two completeness codes and then passes the message on
// to the default handling, as it does with all others.
int ScreenProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == ACT_PAGE_NOTIFY_COMPLETE || n.notifyId == ACT_PAGE_NOTIFY_INCOMPLETE)
            g_reports.push_back(n.notifyId);
    }
    return FrameDefProc(hdr, p1, p2);
}

// Appends the value as four bytes, lowest first, which is the layout the country loader is given.
// 5001, or 0x1389, becomes 89 13 00 00.
void Put(std::vector<uint8_t>* out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

class ActPagesTest : public ActNetTest {
protected:
    void SetUp() override {
        ActNetTest::SetUp();
        g_reports.clear();
        // Three countries: rows {index, name text, two-letter code}.
        std::vector<uint8_t> rows;
        // The row count comes first and must agree with the number of rows written by the loop
        // below.
        Put(&rows, 3);
        const struct {
            uint32_t index, name;
            char code[3];
        } countries[] = {{0, 5000, "US"}, {1, 5001, "AT"}, {2, 5002, "FR"}};
        for (const auto& c : countries) {
            Put(&rows, c.index);
            Put(&rows, c.name);
            // The two letters share one 32-bit value with the first letter in the low byte: "US"
            // becomes 0x5355.
            Put(&rows, (uint32_t)c.code[0] | (uint32_t)c.code[1] << 8);
        }
        ASSERT_TRUE(IConstCountryLoad(rows.data(), (unsigned)rows.size()));
        m_screen = FrameCreate(0, 0, 0, ScreenProc, 0, L"Screen");
        FrameSetRect(m_screen, {0, 0}, {800, 600});
    }
    void TearDown() override {
        // The country rows are kept outside the fixture, so they are reset here rather than left
        // for the next test.
        IConstCountryReset();
        ActNetTest::TearDown();
    }
    // Builds a page with no styles under the recording screen and lays it out. Reports made during
    // creation are thrown away, so what Last() returns afterwards comes from the test's own
    // changes.
    FrameId Open(FrameProc proc) {
        m_page = FrameCreate(m_screen, 0, 0, proc, 0);
        FrameSetRect(m_page, {0, 0}, {500, 500});
        FrameLayoutPass();
        g_reports.clear();
        return m_page;
    }
    // Sets the text and then sends the change notice by hand, as typing would cause it. The edit
    // is looked up among the direct children of m_page, so a test with nested pages must point
    // m_page at the right one first.
    void Fill(unsigned code, const wchar_t text[]) {
        const FrameId edit = FrameGetChild(m_page, code);
        CtlEditSetText(edit, text);
        FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    }
    // Takes a position in the list, not a country index. With the three countries loaded, 0 is no
    // country, 1 is France, 2 is the United States and 3 is Austria.
    void Choose(unsigned item) {
        const FrameId list = FrameGetChild(m_page, ACT_ADDRESS_CHILD_COUNTRY);
        CtlDropListSetSelection(list, item);
        FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTION, item, nullptr);
    }
    // Zero means that nothing has been reported since the list was last emptied.
    unsigned Last() const { return g_reports.empty() ? 0 : g_reports.back(); }

    // m_page is the frame Fill and Choose act on, not necessarily the outermost one under test;
    // the creation test moves it between the screen and its pages.
    FrameId m_screen = 0, m_page = 0;
};

}  // namespace

TEST_F(ActPagesTest, CountryListOrder) {
    Open(ActCrAddressProc);
    const FrameId list = FrameGetChild(m_page, ACT_ADDRESS_CHILD_COUNTRY);
    ASSERT_EQ(CtlDropListGetCount(list), 4u);
    // No country, then France and the United States in the first countries' order, then the others.
    const uint32_t order[] = {ACT_COUNTRY_NO_INDEX, 2, 0, 1};
    // The rows were loaded as US, AT, FR with indexes 0, 1, 2. The item data holds those indexes,
    // so the expected sequence shows France moved ahead of the United States and Austria left for
    // last.
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(CtlDropListGetItemData(list, i), order[i]) << i;
    EXPECT_EQ(CtlDropListGetSelection(list), 0u);
}

TEST_F(ActPagesTest, AddressCompleteAfterEachChange) {
    Open(ActCrAddressProc);
    Fill(ACT_ADDRESS_CHILD_FIRST, L"Ada");
    Fill(ACT_ADDRESS_CHILD_LAST, L"Byron");
    Fill(ACT_ADDRESS_CHILD_LINE2, L"Flat 2");  // the second line alone will do
    Fill(ACT_ADDRESS_CHILD_CITY, L"Oxbridge");
    Fill(ACT_ADDRESS_CHILD_POSTAL, L"12345");
    EXPECT_EQ(Last(), ACT_PAGE_NOTIFY_INCOMPLETE) << "no country yet";
    Choose(2);
    EXPECT_EQ(Last(), ACT_PAGE_NOTIFY_COMPLETE);
    Choose(0);
    EXPECT_EQ(Last(), ACT_PAGE_NOTIFY_INCOMPLETE) << "the first item is no country";
    // Makes the address complete again, so that the emptied city is the one reason for the report
    // checked next.
    Choose(1);
    Fill(ACT_ADDRESS_CHILD_CITY, L"");
    EXPECT_EQ(Last(), ACT_PAGE_NOTIFY_INCOMPLETE);
}

// A label's words coming (a notice of the number an edit's change has) is
// no change: it came while the page was still being made, before its list.
TEST_F(ActPagesTest, TextsComingAreNoChange) {
    Open(ActCrAddressProc);
    const FrameId label = FrameGetChild(m_page, 2);
    ASSERT_TRUE(label);
    // The notice comes from a label, so the page has to look at who sent it and not just at its
    // number.
    FrameNotify(label, CTLTEXT_NOTIFY_READY, 0, nullptr);
    EXPECT_TRUE(g_reports.empty());
    // Shows that the page still reports a real edit, so the empty list above is not just a page
    // that has gone silent.
    Fill(ACT_ADDRESS_CHILD_FIRST, L"Ada");
    EXPECT_EQ(Last(), ACT_PAGE_NOTIFY_INCOMPLETE);
}

TEST_F(ActPagesTest, AddressRecordRoundTrip) {
    Open(ActCrAddressProc);
    // Zeroing the record leaves the fields not filled below as empty strings, field4 among them.
    ActAddressRecord record = {};
    wcscpy(record.address.field1, L"Ada");
    wcscpy(record.address.field2, L"Byron");
    wcscpy(record.address.field3, L"1 Hill Road");
    wcscpy(record.address.field5, L"12345");
    wcscpy(record.address.field6, L"Oxbridge");
    wcscpy(record.address.field7, L"Atlantis");  // no item has it
    FrameSendMsg(m_page, ACT_PAGE_MSG_SET, &record, nullptr);
    const FrameId list = FrameGetChild(m_page, ACT_ADDRESS_CHILD_COUNTRY);
    // A country name that matches no item falls back to the first one, which stands for no
    // country.
    EXPECT_EQ(CtlDropListGetSelection(list), 0u);
    // Filled by the message alone: not complete for the screen.
    EXPECT_EQ(Last(), ACT_PAGE_NOTIFY_INCOMPLETE);
    // A separate, zeroed record makes sure the strings compared below were written by the page and
    // are not left over from the input.
    ActAddressRecord out = {};
    FrameSendMsg(m_page, ACT_PAGE_MSG_GET, &out, nullptr);
    EXPECT_STREQ(out.address.field1, L"Ada");
    EXPECT_STREQ(out.address.field3, L"1 Hill Road");
    EXPECT_STREQ(out.address.field5, L"12345");
    EXPECT_STREQ(out.address.field6, L"Oxbridge");
}

TEST_F(ActPagesTest, EmailFourChecks) {
    Open(ActCrEmailProc);
    Fill(ACT_EMAIL_CHILD_EMAIL, L"ada@example.com");
    Fill(ACT_EMAIL_CHILD_EMAIL_VERIFY, L"ada@example.com");
    Fill(ACT_EMAIL_CHILD_PASSWORD, L"six666");
    Fill(ACT_EMAIL_CHILD_PASSWORD_VERIFY, L"six666");
    EXPECT_EQ(Last(), ACT_PAGE_NOTIFY_INCOMPLETE) << "six characters are too few";
    // Changing the first password alone makes the two differ for a moment. The check after both
    // calls reads just the last report, so that passing state does not matter.
    Fill(ACT_EMAIL_CHILD_PASSWORD, L"seven77");
    Fill(ACT_EMAIL_CHILD_PASSWORD_VERIFY, L"seven77");
    EXPECT_EQ(Last(), ACT_PAGE_NOTIFY_COMPLETE);
    ActEmailRecord record = {};
    FrameSendMsg(m_page, ACT_PAGE_MSG_GET, &record, nullptr);
    EXPECT_STREQ(record.email, L"ada@example.com");
    EXPECT_STREQ(record.password, L"seven77");
    // The repeated address must match letter for letter: a capital A is enough to make the page
    // incomplete again.
    Fill(ACT_EMAIL_CHILD_EMAIL_VERIFY, L"Ada@example.com");
    EXPECT_EQ(Last(), ACT_PAGE_NOTIFY_INCOMPLETE);
}

// Without account data the page lists the fallbacks and links to the store.
TEST_F(ActPagesTest, ContentPageFallbacksAndStoreLink) {
    Open(ActEdContentProc);
    for (const unsigned code : {ACT_CONTENT_CHILD_MAJOR, ACT_CONTENT_CHILD_MINOR}) {
        // The child with this code is a view, and the list is the page inside it, so one more step
        // is needed to reach the items.
        const FrameId list = CtlViewGetPage(FrameGetChild(m_page, code));
        ASSERT_TRUE(list);
        // Item 0 present and item 1 absent means the list holds exactly one fallback line.
        EXPECT_TRUE(CtlFrameListGetItemFrameId(list, 0)) << code;
        EXPECT_FALSE(CtlFrameListGetItemFrameId(list, 1)) << code;
    }
    EXPECT_TRUE(FrameGetChild(m_page, ACT_CONTENT_CHILD_STORE));
    EXPECT_FALSE(FrameGetChild(m_page, ACT_CONTENT_CHILD_CHINA_BILLING));
}

TEST_F(ActPagesTest, ContentLinesAreValidCodedText) {
    // One line for each of five ways of building text: chapter, plain, count, time, and count with
    // a span. The check covers whether the built string is well formed, not what it says.
    const ActContentLine lines[] = {{91, ACT_CONTENT_CHAPTER, 1, 0},   {123, ACT_CONTENT_TEXT, 0, 0},
                                    {120, ACT_CONTENT_COUNT, 121, 5},  {87, ACT_CONTENT_TIME, 5400, 0},
                                    {88, ACT_CONTENT_COUNT_SPAN, 72000, 3}};
    for (const ActContentLine& line : lines)
        EXPECT_TRUE(TextValidateCoded(ActContentLineText(line))) << line.text;
}

TEST(ActEdit, FirstStateByStylesAndAccountKind) {
    // The styles are weighed before the account kind. Content gives 23 even when the password
    // style is set as well, and password gives 13 even for kind 8, which alone would give 21. With
    // no style the kind decides, and kinds 0 and 11 both start at 15.
    const struct {
        unsigned styles, kind, state;
    } cases[] = {
        {ACT_EDIT_STYLE_CONTENT, 4, 23}, {ACT_EDIT_STYLE_CONTENT | ACT_EDIT_STYLE_PASSWORD, 0, 23},
        {ACT_EDIT_STYLE_PASSWORD, 8, 13}, {0, 4, 19}, {0, 13, 19}, {0, 8, 21}, {0, 9, 18}, {0, 10, 16},
        {0, 12, 16}, {0, 0, 15}, {0, 11, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActEditFirstState(c.styles, c.kind), c.state) << c.styles << " " << c.kind;
}

// The menu: Next stays off until an item is chosen, then opens the web site
// rather than another page of the screen.
TEST_F(ActPagesTest, EditMenuNextWaitsForAChoice) {
    Open(ActEditProc);
    // The state comes back through the message's second pointer, so the same variable can be
    // reused for the later query.
    unsigned state = 0;
    FrameSendMsg(m_page, ACT_EDIT_MSG_GET_STATE, nullptr, &state);
    EXPECT_EQ(state, 15u);
    const FrameId next = FrameGetChild(m_page, ACT_EDIT_CHILD_NEXT);
    ASSERT_TRUE(next);
    EXPECT_FALSE(FrameIsEnabled(next));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_page, ACT_EDIT_CHILD_ACCOUNT_NAME)));
    // The content page is made when it is needed, so at the menu its child does not exist yet,
    // rather than being hidden.
    EXPECT_FALSE(FrameGetChild(m_page, ACT_EDIT_CHILD_CONTENT));
    Click(FrameGetChild(m_page, ACT_EDIT_CHILD_PASSWORD));
    EXPECT_TRUE(FrameIsEnabled(next));
    Click(next);
    FrameSendMsg(m_page, ACT_EDIT_MSG_GET_STATE, nullptr, &state);
    EXPECT_EQ(state, 15u) << "the web site opened; the screen stays";
}

TEST_F(ActPagesTest, EditOpensOnTheContentList) {
    // Open passes no styles, so the screen is created directly here. The first state depends on
    // the style given at creation.
    m_page = FrameCreate(m_screen, ACT_EDIT_STYLE_CONTENT, 0, ActEditProc, 0);
    const FrameId content = FrameGetChild(m_page, ACT_EDIT_CHILD_CONTENT);
    ASSERT_TRUE(content);
    EXPECT_TRUE(FrameIsShown(content));
    EXPECT_FALSE(FrameGetChild(m_page, ACT_EDIT_CHILD_NEXT));
}

// The password reset: the address is asked for; the services' answer 84
// sends the player on to the web site, from state 14.
TEST_F(ActPagesTest, EditPasswordReset) {
    m_page = FrameCreate(m_screen, ACT_EDIT_STYLE_PASSWORD, 0, ActEditProc, 0);
    const FrameId web = FrameGetChild(m_page, ACT_EDIT_CHILD_PASSWORD_RESET);
    ASSERT_TRUE(web);
    const FrameId reset = FrameGetChild(m_page, ACT_EDIT_CHILD_RESET);
    ASSERT_TRUE(reset);
    const FrameId address = FrameGetChild(web, ACT_EDIT_WEB_CHILD_ADDRESS);
    // Fill cannot be used here, because the address edit is a child of the reset page and not of
    // m_page itself.
    auto type = [&](const wchar_t text[]) {
        CtlEditSetText(address, text);
        FrameNotify(address, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    };
    // A name after the @ without a dot does not count as an address; adding ".com" is what enables
    // the button.
    type(L"Ada@Example");
    EXPECT_FALSE(FrameIsEnabled(reset)) << "no address yet";
    type(L"Ada@Example.com");
    EXPECT_TRUE(FrameIsEnabled(reset));
    Click(reset);
    // The waiting box's child code is a base plus the number of the request, so the lookup also
    // shows which request is pending.
    EXPECT_TRUE(FrameGetChild(m_page, ACT_EDIT_CHILD_WAIT + NETCLI_CANCEL_CHECK_EMAIL));
    // The answer carries the address in lower case although it was typed with capitals, and the
    // screen still takes it as the answer to its request.
    NetCliNameResult result = {84, L"ada@example.com"};
    PostEvent(NETCLI_RESULT_CHECK_EMAIL, &result, sizeof(result));
    EXPECT_FALSE(FrameGetChild(m_page, ACT_EDIT_CHILD_WAIT + NETCLI_CANCEL_CHECK_EMAIL));
    unsigned state = 0;
    FrameSendMsg(m_page, ACT_EDIT_MSG_GET_STATE, nullptr, &state);
    EXPECT_EQ(state, 14u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_page, ACT_EDIT_CHILD_NEXT)));
    // Success names the address in a box; confirming it closes the screen.
    FrameDestroy(m_page);
    // The first screen has moved on to state 14, so the success path starts again with a new one.
    // The helper above still refers to the destroyed edit, which is why the new edit is filled
    // directly.
    m_page = FrameCreate(m_screen, ACT_EDIT_STYLE_PASSWORD, 0, ActEditProc, 0);
    const FrameId again = FrameGetChild(FrameGetChild(m_page, ACT_EDIT_CHILD_PASSWORD_RESET), ACT_EDIT_WEB_CHILD_ADDRESS);
    CtlEditSetText(again, L"ada@example.com");
    FrameNotify(again, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    Click(FrameGetChild(m_page, ACT_EDIT_CHILD_RESET));
    // The same result is posted again with its error cleared, and zero is what counts as success.
    result.error = 0;
    PostEvent(NETCLI_RESULT_CHECK_EMAIL, &result, sizeof(result));
    EXPECT_TRUE(FrameGetChild(m_page, ACT_EDIT_CHILD_MSGBOX));
}

// The creation screen: Next waits for the start page's choice and for a
// complete address; Create for the four e-mail checks; a refusal leaves the
// error box over the pages, a success the box whose confirming closes it.
TEST_F(ActPagesTest, CreateWalksItsPagesAndCreatesOnce) {
    m_page = FrameCreate(m_screen, 0, 0, ActCreateProc, 0);
    unsigned state = 0;
    // Asks whichever frame m_page holds when it is called, so m_page must be the creation screen
    // at that moment and not one of its inner pages.
    const auto current = [&] {
        FrameSendMsg(m_page, ACT_CREATE_MSG_GET_STATE, nullptr, &state);
        return state;
    };
    EXPECT_EQ(current(), 2u);
    const FrameId next = FrameGetChild(m_page, ACT_CREATE_CHILD_NEXT);
    ASSERT_TRUE(next);
    EXPECT_FALSE(FrameIsEnabled(next));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_page, ACT_CREATE_CHILD_CANCEL)));
    Click(FrameGetChild(FrameGetChild(m_page, ACT_CREATE_CHILD_LOGIN), ACT_CREATE_LOGIN_CHILD_CREATE));
    EXPECT_TRUE(FrameIsEnabled(next));
    FrameSetRect(m_page, {0, 0}, {800, 600});
    FrameLayoutPass();
    Click(next);
    FrameLayoutPass();
    EXPECT_EQ(current(), 3u);
    // From here Fill and Choose work on the address page. The button held in next belongs to the
    // screen and stays usable, since it was looked up beforehand.
    m_page = FrameGetChild(m_page, ACT_CREATE_CHILD_ADDRESS);
    ASSERT_TRUE(m_page);
    EXPECT_FALSE(FrameIsEnabled(next)) << "an empty address";
    Fill(ACT_ADDRESS_CHILD_FIRST, L"Ada");
    Fill(ACT_ADDRESS_CHILD_LAST, L"Byron");
    Fill(ACT_ADDRESS_CHILD_LINE1, L"1 Moor Lane");
    Fill(ACT_ADDRESS_CHILD_CITY, L"Oxbridge");
    Fill(ACT_ADDRESS_CHILD_POSTAL, L"12345");
    Choose(1);
    EXPECT_TRUE(FrameIsEnabled(next));
    // Taken from the parent because m_page no longer holds the screen.
    const FrameId screen = FrameGetParent(m_page);
    Click(next);
    // The comma expression puts the screen back into m_page before the state is asked for;
    // otherwise the query would go to the address page.
    EXPECT_EQ((m_page = screen, current()), 5u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_page, ACT_CREATE_CHILD_CANCEL)));
    const FrameId create = FrameGetChild(m_page, ACT_CREATE_CHILD_CREATE);
    ASSERT_TRUE(create);
    EXPECT_FALSE(FrameIsEnabled(create));
    m_page = FrameGetChild(screen, ACT_CREATE_CHILD_EMAIL);
    Fill(ACT_EMAIL_CHILD_EMAIL, L"ada@example.com");
    Fill(ACT_EMAIL_CHILD_EMAIL_VERIFY, L"ada@example.com");
    // Seven characters, the shortest length the e-mail page test sees accepted.
    Fill(ACT_EMAIL_CHILD_PASSWORD, L"sevenly");
    EXPECT_FALSE(FrameIsEnabled(create)) << "the password not yet repeated";
    Fill(ACT_EMAIL_CHILD_PASSWORD_VERIFY, L"sevenly");
    EXPECT_TRUE(FrameIsEnabled(create));
    m_page = screen;
    Click(create);
    EXPECT_TRUE(FrameGetChild(m_page, ACT_CREATE_CHILD_WAIT));
    // While the request is pending the e-mail page is disabled, so its fields cannot change under
    // the request.
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(m_page, ACT_CREATE_CHILD_EMAIL)));
    const uint32_t taken = 121;  // the address is in use
    PostEvent(NETCLI_RESULT_CREATE_ACCOUNT, &taken, sizeof(taken));
    EXPECT_FALSE(FrameGetChild(m_page, ACT_CREATE_CHILD_WAIT));
    EXPECT_TRUE(FrameGetChild(m_page, ACT_CREATE_CHILD_ERRORBOX));
    EXPECT_FALSE(FrameGetChild(m_page, ACT_CREATE_CHILD_MSGBOX));
    // A result no request waits for changes nothing.
    const uint32_t ok = 0;
    // The refusal has already ended the request, so this success has nothing to answer. If the
    // screen acted on it, the player would see a success box for an account that was refused.
    PostEvent(NETCLI_RESULT_CREATE_ACCOUNT, &ok, sizeof(ok));
    EXPECT_FALSE(FrameGetChild(m_page, ACT_CREATE_CHILD_MSGBOX));
    // Confirmed, the pages are usable again; a second try succeeds.
    const FrameId box = FrameGetChild(m_page, ACT_CREATE_CHILD_ERRORBOX);
    // The test sends the confirmation itself and then destroys the box. The screen enables its
    // pages on the notice.
    FrameNotify(box, UI_MSGBOX_NOTIFY_CONFIRMED, 0, nullptr);
    FrameDestroy(box);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(m_page, ACT_CREATE_CHILD_EMAIL)));
    Click(create);
    // The same zero result that was ignored before now takes effect, because the second click on
    // Create has started a new request.
    PostEvent(NETCLI_RESULT_CREATE_ACCOUNT, &ok, sizeof(ok));
    EXPECT_TRUE(FrameGetChild(m_page, ACT_CREATE_CHILD_MSGBOX));
}
