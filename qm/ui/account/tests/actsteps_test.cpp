// The login's step dialogs on their own, under a parent of the test's own
// that keeps what they report: choosing a game account, the second factor's
// code, the e-mail validation error and the change of address.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "base/rtl/mem.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actdlgtest.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/tests/actnettest.h"
#include "qm/ui/uimsgbox.h"

namespace {

// These tests run four login step dialogs without the login dialog. Each one opens as a child of a
// plain parent frame, driven by clicks, typed keys or direct notifications, and most tests then
// check what the parent kept in g_heard. Where a dialog waits for the network, the test hands it
// the result itself through the fixture. The child code given to Open (1 to 4) tells ParentProc
// which dialog is speaking and so how to read the parameter. A test that opens several dialogs
// destroys the one before first, since the fixture remembers one.
struct Heard {
    unsigned notifyId;
    std::wstring text;  // a name the notification carried
};
std::vector<Heard> g_heard;

// Notifications below FRAME_NOTIFY_EX are not kept, so the tests can compare the exact list of
// what a dialog itself reports. The parameter's type depends on the sender: child 1 passes the
// name as a string, child 4 a whole result record, and for the rest the text stays empty. The text
// is copied into the wstring here, so it can be checked after the sender's data is gone. Kept or
// not, the message goes on to the default procedure.
int ParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && ((const FrameMsgNotify*)p1)->notifyId >= FRAME_NOTIFY_EX) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        Heard heard = {n.notifyId, {}};
        if (n.childId == 1 && n.notifyId == ACT_CHOOSE_NOTIFY_CHOSEN && n.notifyParam)
            heard.text = (const wchar_t*)n.notifyParam;
        if (n.childId == 4 && n.notifyId == ACT_CHANGE_NOTIFY_CHANGED && n.notifyParam)
            heard.text = ((const NetCliChangeEmailResult*)n.notifyParam)->newName;
        g_heard.push_back(heard);
    }
    return FrameDefProc(hdr, p1, p2);
}

// Room for three names, which SetNames fills without a bounds check: a test that needs a fourth
// must enlarge this array first.
wchar_t g_names[3][NETCLI_ACCOUNT_CHARS];
unsigned g_nameCount;
// Stands in for the login library's account list. It hands out a pointer to g_names itself, so the
// names are not to be rewritten while a dialog may still read them.
bool Accounts(NetCliGameAccountList* out) {
    out->count = g_nameCount;
    out->names = g_names;
    return true;
}

class ActStepsTest : public ActNetTest {
protected:
    void SetUp() override {
        ActNetTest::SetUp();
        g_heard.clear();
        g_nameCount = 0;
        ActDlgChooseAcctSetSource(Accounts);
        m_parent = FrameCreate(0, 0, 0, ParentProc, 0, L"Parent");
        FrameSetRect(m_parent, {0, 0}, {800, 600});
    }
    // The account source and the account name are set outside the fixture and would carry over
    // into the next test, so both are taken back here before the base class closes down.
    void TearDown() override {
        ActDlgChooseAcctSetSource(nullptr);
        CharCliAccountNameSet(nullptr, nullptr);
        ActNetTest::TearDown();
    }
    // The dialog under the parent, child code `code`, laid out at 400 x 300.
    FrameId Open(unsigned code, FrameProc proc, uintptr_t createParam = 0) {
        // Child and the tests look only at the dialog opened last.
        m_dialog = FrameCreate(m_parent, 0, code, proc, createParam);
        FrameSetRect(m_dialog, {100, 100}, {400, 300});
        FrameLayoutPass();
        return m_dialog;
    }
    FrameId Child(unsigned code) const { return FrameGetChild(m_dialog, code); }
    // Typed as the keyboard does it: characters come while a key is down.
    static void Type(FrameId edit, const wchar_t text[]) {
        // The key calls below name no frame: the characters reach this edit only because it has
        // the focus.
        FrameSetFocus(edit);
        const unsigned KEY = 116;  // a key of no meaning to the edit: its character follows
        for (const wchar_t* c = text; *c; ++c) {
            FrameKeyOnDown({KEY, 0, 0});
            FrameKeyOnChar({(unsigned)*c, 0, 0});
            FrameKeyOnUp({KEY, 0, 0});
        }
    }
    static std::wstring EditText(FrameId edit) {
        wchar_t text[128] = {};
        CtlEditGetText(edit, 128, text);
        return text;
    }
    // Raises the text control's link notification directly, so a test needs no knowledge of where
    // the link lies in the laid out text.
    static void Anchor(FrameId text) { FrameNotify(text, CTL_TEXTML_NOTIFY_ANCHOR, 1, nullptr); }
    // Identifiers in order of arrival, so that one comparison covers which notifications came, how
    // many and in what order.
    std::vector<unsigned> HeardIds() const {
        std::vector<unsigned> ids;
        for (const Heard& h : g_heard)
            ids.push_back(h.notifyId);
        return ids;
    }

    FrameId m_parent = 0;
    FrameId m_dialog = 0;
};

using Ids = std::vector<unsigned>;

void SetNames(std::initializer_list<const wchar_t*> names) {
    g_nameCount = 0;
    for (const wchar_t* name : names)
        wcscpy(g_names[g_nameCount++], name);
}

}  // namespace

// The order shown and the item codes differ. Codes follow the order in which the source named the
// accounts: zeta is 0, alpha 1, midway 2. The list shows them by name, so code 0, selected at the
// start, is the last line, and selecting code 1 chooses alpha, the first line.
TEST_F(ActStepsTest, ChooseAccountListsTheAccountsByNameAndChoosesOnce) {
    SetNames({L"zeta", L"alpha", L"midway"});
    Open(1, ActDlgChooseAcctProc);
    const FrameId list = CtlViewGetPage(Child(ACT_CHOOSE_CHILD_LIST));
    std::vector<std::wstring> order;
    unsigned code = 0;
    // Walks the list as shown: each step writes the found item's code, from which the next step
    // goes on.
    for (FrameId item = CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_FIRST, 0, &code); item;
         item = CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_NEXT, code, &code)) {
        wchar_t name[NETCLI_ACCOUNT_CHARS] = {};
        FrameSendMsg(item, ACT_CHOOSE_ITEM_MSG_GET_NAME, (void*)(uintptr_t)NETCLI_ACCOUNT_CHARS, name);
        order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::wstring>{L"alpha", L"midway", L"zeta"}));
    // The first account the library named starts selected.
    unsigned selected = 99;
    ASSERT_TRUE(CtlFrameListGetSelection(list, &selected));
    EXPECT_EQ(selected, 0u);
    const FrameId choose = Child(ACT_CHOOSE_CHILD_CHOOSE);
    EXPECT_TRUE(FrameIsEnabled(choose));
    CtlFrameListSelectItem(list, 1);
    Click(choose);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].notifyId, ACT_CHOOSE_NOTIFY_CHOSEN);
    EXPECT_EQ(g_heard[0].text, L"alpha");
    // Issued once: the button stays off whatever is selected next.
    EXPECT_FALSE(FrameIsEnabled(choose));
    CtlFrameListSelectItem(list, 2);
    EXPECT_FALSE(FrameIsEnabled(choose));
}

// An item asking to be chosen (its double press) presses the choose button.
TEST_F(ActStepsTest, ChooseAccountItemAsksToBeChosen) {
    SetNames({L"alpha", L"beta"});
    Open(1, ActDlgChooseAcctProc);
    const FrameId list = CtlViewGetPage(Child(ACT_CHOOSE_CHILD_LIST));
    const FrameId item = CtlFrameListGetItemFrameId(list, 1);
    // The item asks first to be selected, then to be chosen. Item 0 is the one selected when the
    // dialog opens, so hearing beta shows that the choice moved to item 1.
    FrameNotify(item, CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME, 0, nullptr);
    FrameNotify(item, ACT_CHOOSE_ITEM_NOTIFY_CHOOSE, 0, nullptr);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].text, L"beta");
}

// Two reasons for a disabled choose button: the only account listed is the one in use, or nothing
// is listed. Cancel must work even then. g_heard is not cleared in between, so the single
// notification at the end also shows that opening and destroying the first dialog reported
// nothing.
TEST_F(ActStepsTest, ChooseAccountKeepsTheAccountInUseAndAnEmptyListFromBeingChosen) {
    SetNames({L"current"});
    const uint32_t values[CHAR_ACCOUNT_VALUES] = {};
    CharCliAccountNameSet(L"current", values);
    Open(1, ActDlgChooseAcctProc);
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_CHOOSE_CHILD_CHOOSE)));
    FrameDestroy(m_dialog);

    SetNames({});
    Open(1, ActDlgChooseAcctProc);
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_CHOOSE_CHILD_CHOOSE)));
    EXPECT_TRUE(FrameIsEnabled(Child(ACT_CHOOSE_CHILD_CANCEL)));
    Click(Child(ACT_CHOOSE_CHILD_CANCEL));
    EXPECT_EQ(HeardIds(), Ids{ACT_CHOOSE_NOTIFY_CANCELLED});
}

TEST_F(ActStepsTest, SecondaryCodeTakesEightDigitsOnly) {
    const uintptr_t kind = 4;
    // The create parameter is the address of the kind, not the kind itself.
    Open(2, ActDlgSecondaryAuthProc, (uintptr_t)&kind);
    const FrameId code = Child(ACT_SECOND_CHILD_CODE);
    // The letter, the space and the tab are dropped, which leaves the eleven digits 12345678999.
    // The edit stops at eight, so the last three are lost.
    Type(code, L"12a 3\t45678999");
    EXPECT_EQ(EditText(code), L"12345678");
    unsigned remember = 0;
    FrameSendMsg(Child(ACT_SECOND_CHILD_REMEMBER), CTL_BTN_MSG_GET_CHECKED, nullptr, &remember);
    EXPECT_EQ(remember, 1u);  // set at creation

    const struct {
        const wchar_t* text;
        bool valid;
        uint32_t value;
    } cases[] = {{L"12345678", true, 12345678}, {L"00000042", true, 42}, {L"", false, 0},
                 {L"123456789", false, 0},     {L"12a", false, 0},       {L"99999999", true, 99999999}};
    for (const auto& c : cases) {
        // Starts at 1 so that a refused text is seen to write 0, rather than leave the value as it
        // was.
        uint32_t value = 1;
        EXPECT_EQ(ActSecondaryCodeValue(c.text, &value), c.valid) << (const void*)c.text;
        EXPECT_EQ(value, c.value);
    }
}

// The login's result ends the dialog: a refusal keeps its cancel button for
// the login dialog's box, anything else takes it away.
TEST_F(ActStepsTest, SecondaryAuthEndsWithTheLoginResult) {
    // The first four errors are the refusals, 0 is success and 7 a failure that is no refusal.
    // Each gets a new dialog, because a result ends the one it reaches.
    for (const uint32_t error : {42u, 49u, 241u, 244u, 0u, 7u}) {
        g_heard.clear();
        const uintptr_t kind = 1;
        Open(2, ActDlgSecondaryAuthProc, (uintptr_t)&kind);
        Type(Child(ACT_SECOND_CHILD_CODE), L"1234");
        Click(Child(ACT_SECOND_CHILD_SUBMIT));
        EXPECT_FALSE(FrameIsEnabled(Child(ACT_SECOND_CHILD_SUBMIT)));
        // Submitting reports nothing to the parent: the dialog waits with its button off until the
        // login result arrives.
        EXPECT_TRUE(g_heard.empty());
        NetCliLoginResult result = {};
        result.error = error;
        PostEvent(NETCLI_RESULT_LOGIN, &result, sizeof(result));
        EXPECT_EQ(HeardIds(), Ids{ACT_SECOND_NOTIFY_DONE}) << error;
        const bool refusal = error == 42 || error == 49 || error == 241 || error == 244;
        EXPECT_EQ(FrameIsEnabled(Child(ACT_SECOND_CHILD_CANCEL)), refusal) << error;
        FrameDestroy(m_dialog);
    }
}

TEST_F(ActStepsTest, ValidationErrorAnswers) {
    NetCliLoginResult record = {};
    wcscpy(record.accountName, L"player@example.com");
    // The dialog gets a pointer to this pair, which in turn points to the record, so both must
    // outlive its creation.
    const ActLoginDone done = {&record, NET_MAIL_VALIDATION_RETURNED};
    Open(3, ActDlgValidationErrorProc, (uintptr_t)&done);
    TArray<wchar_t> title;
    CtlTextGetCodedText(Child(ACT_VALIDATION_CHILD_TITLE), &title);
    EXPECT_NE(std::wstring(title.Ptr()).find(L"player@example.com"), std::wstring::npos);
    // All three answers come from one dialog, which shows that neither of the first two closes it
    // or stops it from reporting: what follows is left to the parent.
    Anchor(Child(ACT_VALIDATION_CHILD_CHANGE));
    Anchor(Child(ACT_VALIDATION_CHILD_CONTINUE));
    Click(Child(ACT_VALIDATION_CHILD_CANCEL));
    EXPECT_EQ(HeardIds(),
              (Ids{ACT_VALIDATION_NOTIFY_CHANGE, ACT_VALIDATION_NOTIFY_CONTINUE, ACT_VALIDATION_NOTIFY_CANCEL}));
}

// Sending the mail again: the dialog waits, then reports the mail sent, is
// usable again after a cancel, or shows the refusal until it is confirmed.
TEST_F(ActStepsTest, ValidationMailRequest) {
    NetCliLoginResult record = {};
    const ActLoginDone done = {&record, NET_MAIL_VALIDATION_REJECTED};
    Open(3, ActDlgValidationErrorProc, (uintptr_t)&done);
    // Error 0 reports the mail sent and leaves the dialog disabled, 1 is the cancel and enables it
    // again without a word to the parent, and 12 opens the box over a dialog that is still
    // disabled.
    const struct {
        uint32_t error;
        bool sent, enabled, box;
    } cases[] = {{0, true, false, false}, {1, false, true, false}, {12, false, false, true}};
    for (const auto& c : cases) {
        g_heard.clear();
        g_actPosted.clear();
        Anchor(Child(ACT_VALIDATION_CHILD_SEND));
        EXPECT_FALSE(FrameIsEnabled(m_dialog));
        EXPECT_TRUE(Child(ACT_VALIDATION_CHILD_WAIT));
        PostError(NETCLI_RESULT_VALIDATION_MAIL, c.error);
        EXPECT_FALSE(Child(ACT_VALIDATION_CHILD_WAIT)) << c.error;
        EXPECT_EQ(HeardIds(), c.sent ? Ids{ACT_VALIDATION_NOTIFY_SENT} : Ids{}) << c.error;
        EXPECT_EQ(FrameIsEnabled(m_dialog), c.enabled) << c.error;
        const FrameId box = Child(ACT_VALIDATION_CHILD_ERRORBOX);
        EXPECT_EQ(box != 0, c.box) << c.error;
        if (box) {
            FrameNotify(box, UI_MSGBOX_NOTIFY_CONFIRMED, 0, nullptr);
            EXPECT_FALSE(Child(ACT_VALIDATION_CHILD_ERRORBOX));
        }
        // The same dialog serves every row, and after error 0 or 12 it was left disabled, so it is
        // enabled by hand for the next request.
        FrameEnable(m_dialog, true);
        // A later result is no longer this dialog's.
        PostError(NETCLI_RESULT_VALIDATION_MAIL, 0);
        // A result of 0 would add another sent notification if the dialog were still waiting, so
        // an unchanged count shows that it stops listening after the first result.
        EXPECT_EQ(g_heard.size(), c.sent ? 1u : 0u);
    }
}

TEST_F(ActStepsTest, ChangeEmailRefusals) {
    // Each refused row breaks one rule: those with 1276 and 317 repeat the address exactly, those
    // with 316 pair an acceptable address with a wrong confirmation. A result of 0 means no
    // refusal.
    const struct {
        const wchar_t *address, *confirmation;
        unsigned text;
    } cases[] = {
        {L"new@example.com", L"new@example.com", 0},
        {L"new@example", L"new@example", 1276},        // no dot after the at sign
        {L"old@example.com", L"old@example.com", 317},  // the current address
        {L"new@example.com", L"New@example.com", 316},  // a confirmation differing in case
        {L"new@example.com", L"", 316},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActChangeEmailRefusal(c.address, c.confirmation, L"old@example.com"), c.text)
            << (const void*)c.address;
}

TEST_F(ActStepsTest, ChangeEmailSubmits) {
    // Child code 4 is what makes ParentProc read the new address from the result record.
    Open(4, ActCtlChangeEmailProc);
    const FrameId submit = Child(ACT_CHANGE_CHILD_SUBMIT);
    // Sets the text and then sends the change notification itself, since the dialog decides on
    // that notification whether the submit button is enabled.
    auto fill = [&](unsigned code, const wchar_t text[]) {
        CtlEditSetText(Child(code), text);
        FrameNotify(Child(code), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    };
    // This address lacks the dot after the at sign, yet the button comes on once the password is
    // there too: the address is judged only when submit is clicked.
    fill(ACT_CHANGE_CHILD_EMAIL1, L"new@example");
    fill(ACT_CHANGE_CHILD_EMAIL2, L"new@example");
    EXPECT_FALSE(FrameIsEnabled(submit));
    fill(ACT_CHANGE_CHILD_PASSWORD, L"secret");
    EXPECT_TRUE(FrameIsEnabled(submit));
    // Refused here: a box, nothing sent; confirming it clears the password.
    Click(submit);
    ASSERT_TRUE(Child(ACT_CHANGE_CHILD_BOX));
    EXPECT_FALSE(Child(ACT_CHANGE_CHILD_WAIT));
    FrameNotify(Child(ACT_CHANGE_CHILD_BOX), UI_MSGBOX_NOTIFY_CONFIRMED, 0, nullptr);
    EXPECT_FALSE(Child(ACT_CHANGE_CHILD_BOX));
    EXPECT_EQ(EditText(Child(ACT_CHANGE_CHILD_PASSWORD)), L"");
    EXPECT_TRUE(FrameIsEnabled(m_dialog));

    fill(ACT_CHANGE_CHILD_EMAIL1, L"new@example.com");
    fill(ACT_CHANGE_CHILD_EMAIL2, L"new@example.com");
    fill(ACT_CHANGE_CHILD_PASSWORD, L"secret");
    Click(submit);
    EXPECT_TRUE(Child(ACT_CHANGE_CHILD_WAIT));
    EXPECT_FALSE(FrameIsEnabled(m_dialog));
    NetCliChangeEmailResult result = {};
    wcscpy(result.accountName, L"old@example.com");
    wcscpy(result.newName, L"new@example.com");
    PostEvent(NETCLI_RESULT_CHANGE_EMAIL, &result, sizeof(result));
    EXPECT_FALSE(Child(ACT_CHANGE_CHILD_WAIT));
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(HeardIds(), Ids{ACT_CHANGE_NOTIFY_CHANGED});
    EXPECT_EQ(g_heard[0].text, L"new@example.com");
    // A record cut short is a failure, shown in the error box.
    g_heard.clear();
    FrameEnable(m_dialog, true);  // as a new dialog would be
    // The fields are not filled again: they still hold what was submitted, which is enough for a
    // second request.
    Click(submit);
    ASSERT_TRUE(Child(ACT_CHANGE_CHILD_WAIT));
    // The record is whole in memory but announced as 8 bytes, so the dialog has to go by the size
    // it is given, not by the contents.
    PostEvent(NETCLI_RESULT_CHANGE_EMAIL, &result, 8);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_TRUE(Child(ACT_CHANGE_CHILD_BOX));
}
