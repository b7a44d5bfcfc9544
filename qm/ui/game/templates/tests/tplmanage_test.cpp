// The template manager in a frame tree against a store folder of its own:
// renaming onto a name that is taken fails and keeps the template, renaming
// to a free name moves it, and delete removes it.
#include <gtest/gtest.h>

#include <process.h>

#include <filesystem>
#include <string>

#include "base/rtl/tests/logcapture.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctllist.h"
#include "engine/frame/frame.h"
#include "qm/account/cli/accountcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/templates/templates.h"

namespace {

// Drives the manager the way a user would, by selecting a row, clicking buttons and typing into
// the rename dialog, all through notifications. Each outcome is then checked twice: in the
// template store, which Stored searches directly, and in the log line that the operation writes.
// The fixture fills a temporary folder with two templates before it creates the window, and the
// steps of the test build on each other's result.
std::wstring Folder() {
    // The process id keeps test processes that run at the same time out of each other's folder.
    return (std::filesystem::temp_directory_path() / (L"qmmanage" + std::to_wstring(_getpid()))).wstring();
}

class TemplatesManage : public testing::Test {
protected:
    void SetUp() override {
        m_folder = Folder();
        // Must come before the saves, so that they write into the temporary folder.
        AccountCliTemplateSetFolder(m_folder.c_str());
        AccountTemplateDataSkill data = {};
        data.profPrimary = 1;
        data.attribCount = 1;
        data.attrib[0] = 3;
        data.attribRank[0] = 12;
        data.skill[0] = 1;
        unsigned error = 0;
        ASSERT_TRUE(AccountCliTemplateSaveSkills(ACCOUNT_TEMPLATE_STORE_LOCAL, L"Healer", data, &error));
        ASSERT_TRUE(AccountCliTemplateSaveSkills(ACCOUNT_TEMPLATE_STORE_LOCAL, L"Mender", data, &error));
        PrefInit();
        FrameCoreStart(800, 600);
        m_root = FrameCreate(0, 0, 1, FrameDefProc, 0, nullptr);
        const uint32_t type = ACCOUNT_TEMPLATE_TYPES;  // no type: the skill page
        m_manager = FrameCreate(m_root, 0, 2, GmTemplatesManageProc, (uintptr_t)&type, nullptr);
        FrameSetRect(m_manager, {0, 0}, {460, 340});
        FrameLayoutPass();
        // The window's child 0 holds the pages. The TEMPLATES_MANAGE_CHILD codes are looked up in
        // the page, not in the window.
        m_page = CtlPageGetPageFrame(FrameGetChild(m_manager, 0), ACCOUNT_TEMPLATE_TYPE_SKILL);
    }
    void TearDown() override {
        FrameCoreStop();
        PrefShutdown();
        AccountCliTemplateSetFolder(L"");
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, so leftovers do not
        // fail the test.
        std::filesystem::remove_all(m_folder, ignored);
    }
    // The row of the template of that name selected: the rows go by name.
    void Select(const wchar_t name[]) {
        const FrameId rows = FrameGetChild(FrameGetChild(m_page, TEMPLATES_MANAGE_CHILD_LIST), TEMPLATES_LIST_CHILD_ROWS);
        // The row is the number of stored names that sort before the wanted one: with "Healer" and
        // "Mender" stored, "Mender" is row 1. This counts on a list at the top folder, without a
        // parent entry, and on plain wstring order.
        int row = 0;
        for (unsigned id = 0; AccountCliTemplateFindDirEx(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", &id);)
            row += std::wstring(AccountCliTemplateGetName(id)) < name;
        CtlListSelect(rows, row);
    }
    void Click(FrameId parent, unsigned child) {
        FrameNotify(FrameGetChild(parent, child), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    }
    void Rename(const wchar_t from[], const wchar_t to[]) {
        Select(from);
        Click(m_page, TEMPLATES_MANAGE_CHILD_RENAME);
        const FrameId dialog = FrameGetChild(m_page, TEMPLATES_MANAGE_CHILD_RENAME_DIALOG);
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_TRUE(dialog);
        const FrameId edit = FrameGetChild(dialog, 2);
        CtlEditSetText(edit, to);
        FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
        // Click sends the notification itself, so the button's enabled state is checked
        // separately. In the dialog, child 1 confirms and child 2 is the name.
        ASSERT_TRUE(FrameIsEnabled(FrameGetChild(dialog, 1)));
        Click(dialog, 1);
    }
    bool Stored(const wchar_t name[]) {
        for (unsigned id = 0; AccountCliTemplateFindDirEx(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", &id);)
            if (AccountCliTemplateGetName(id) == std::wstring(name))
                return true;
        return false;
    }
    std::wstring m_folder;
    FrameId m_root = 0, m_manager = 0, m_page = 0;
};

}  // namespace

TEST_F(TemplatesManage, ATakenNameKeepsTheTemplateAFreeOneMovesItAndDeleteRemovesIt) {
    ASSERT_TRUE(m_page);
    // Starts after the fixture's saves, so the counts cover the operations below.
    CLogCapture log;
    ASSERT_NO_FATAL_FAILURE(Rename(L"Healer", L"Mender"));
    EXPECT_EQ(log.Count(L"Templates: rename of \"Healer\" to \"Mender\": error 2"), 1u);
    EXPECT_TRUE(Stored(L"Healer"));
    EXPECT_FALSE(FrameGetChild(m_page, TEMPLATES_MANAGE_CHILD_RENAME_DIALOG));  // closed either way
    ASSERT_NO_FATAL_FAILURE(Rename(L"Healer", L"Medic"));
    // Error 3 accompanies an operation that worked, as the store checks after it show; the refused
    // rename above logged 2.
    EXPECT_EQ(log.Count(L"Templates: rename of \"Healer\" to \"Medic\": error 3"), 1u);
    EXPECT_FALSE(Stored(L"Healer"));
    EXPECT_TRUE(Stored(L"Medic"));
    Select(L"Medic");
    Click(m_page, TEMPLATES_MANAGE_CHILD_DELETE);
    EXPECT_EQ(log.Count(L"Templates: delete of \"Medic\": error 3"), 1u);
    EXPECT_FALSE(Stored(L"Medic"));
    // The other template must survive, which shows that the delete took the selected row: "Medic"
    // sorts before "Mender" and is row 0.
    EXPECT_TRUE(Stored(L"Mender"));
}
