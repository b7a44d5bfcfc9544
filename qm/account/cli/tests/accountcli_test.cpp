// The template store against a folder of its own: names made safe, saves,
// the folder scan, renames and deletes, and what each raises.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/osfolder.h"
#include "qm/account/cli/tests/accountclilisten.h"
#include "qm/account/cli/accountcli.h"

namespace {

// Runs the store against real files in a temporary folder named after the process id, so that two
// runs at once stay apart. The fixture points the store at that folder, listens to its
// notifications and removes the tree afterwards. The tests compare what is on disk, what the
// iterators list and which notifications came in what order. Files for the scan are written
// directly, without the store knowing of them. The name tests need neither folder nor fixture.
std::wstring TempFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"qmtemplates" + std::to_wstring(GetCurrentProcessId());
}

// Small skill data that encodes: one attribute, 3 at rank 12, and one skill, with all else zero.
// The two parameters let a test tell one saved template from another.
AccountTemplateDataSkill Build(uint32_t primary, uint32_t skill) {
    AccountTemplateDataSkill data = {};
    data.profPrimary = primary;
    data.attribCount = 1;
    data.attrib[0] = 3;
    data.attribRank[0] = 12;
    data.skill[0] = skill;
    return data;
}

// A refusal shows as text that no accepted name can equal, since "<" and ">" are dropped from
// names.
std::wstring Sanitised(const wchar_t name[]) {
    wchar_t out[ACCOUNT_TEMPLATE_PATH_CHARS];
    return AccountCliTemplateSanitiseName(name, out, ACCOUNT_TEMPLATE_PATH_CHARS) ? out : L"<refused>";
}

void WriteFile(const std::wstring& path, const char text[]) {
    // CreateFileW makes no folders, so the file's folder has to be there first.
    OsPathCreateDirectory(path.c_str(), OS_DIR_PARENTS | OS_DIR_FOLDER_OF);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed assertion leaves only this helper; the test that called it runs on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    ::WriteFile(file, text, (DWORD)strlen(text), &written, nullptr);
    CloseHandle(file);
}

// True for a folder as well as for a file.
bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives each test the store on its own folder with a listener running. Setting the folder drops
// the records of every type, so no list carries over from the test before.
class AccountCliTemplateTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder = TempFolder();
        OsPathRemoveDirectory(m_folder.c_str(), 0);
        AccountCliTemplateSetFolder(m_folder.c_str());
        // Listening starts after the folder is set, so removals raised by that step are not among
        // those heard.
        ASSERT_TRUE(ListenStart(UI_MSG_ACCOUNT_TEMPLATE_ADDED, UI_MSG_ACCOUNT_TEMPLATE_CHANGED));
    }
    void TearDown() override {
        // Drops the test's records and sends the store back to its default folder before the files
        // are removed.
        AccountCliTemplateSetFolder(L"");
        ListenStop();
        RemoveTree(m_folder);
    }
    // RemoveDirectoryW takes only an empty folder, so the contents go first, subfolders by
    // recursion. If the folder is not there, the search gives no handle and the final call merely
    // fails.
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(folder + L"\\" + name);
                else
                    DeleteFileW((folder + L"\\" + name).c_str());
            } while (FindNextFileW(find, &found));
            // An open search handle can keep the folder from being removed, so it is closed first.
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring Skills() const { return m_folder + L"\\Skills\\"; }
    // Lists the folders first, each as its whole relative path with a backslash added, then the
    // templates by their last part. The loops have no step of their own: each find moves the
    // cursor, which is then the id to look up. A find that fails ends the loop.
    static std::vector<std::wstring> Listed(unsigned type, const wchar_t filter[]) {
        std::vector<std::wstring> names;
        for (unsigned dir = 0; AccountCliTemplateFindDir(type, filter, &dir);)
            names.push_back(std::wstring(AccountCliTemplateGetDirName(dir)) + L"\\");
        for (unsigned id = 0; AccountCliTemplateFindDirEx(type, filter, &id);)
            names.push_back(AccountCliTemplateGetName(id));
        return names;
    }
    std::wstring m_folder;
};

}  // namespace

TEST(AccountCliTemplateName, NamesAreMadeSafe) {
    struct Case {
        const wchar_t* name;
        const wchar_t* expected;
    };
    // A part is cleaned before it is checked: "nul.txt" loses its dot and passes as "nultxt",
    // while "CON ." shrinks to "CON" and is refused. Forward slashes are dropped and separate
    // nothing, so "a//b" is one part. A single device name refuses the whole path, wherever it
    // stands.
    const Case cases[] = {
        {L"Fire Storm", L"Fire Storm"},
        {L"  ..hidden  ", L"hidden"},
        {L"a.b.c", L"abc"},
        {L"dir\\name", L"dir\\name"},
        {L"..\\..\\Windows\\evil", L"Windows\\evil"},  // ".." parts vanish: nothing leads up
        {L"C:\\boot", L"C\\boot"},                    // no drive
        {L"\\\\server\\share\\x", L"server\\share\\x"},  // no share, no root
        {L"a//b", L"ab"},
        {L"a*?<>|\"b:", L"ab"},
        {L"tab\there\nnew", L"tabherenew"},
        {L"dir\\  \\name", L"dir\\name"},
        {L"dir\\", L"dir"},
        {L"COM10", L"COM10"},
        {L"console", L"console"},
        {L"", L"<refused>"},
        {L"   ", L"<refused>"},
        {L"...", L"<refused>"},
        {L"\\\\", L"<refused>"},
        {L"CON", L"<refused>"},
        {L"nul.txt", L"nultxt"},
        {L"dir\\Aux", L"<refused>"},
        {L"com1", L"<refused>"},
        {L"LPT9\\x", L"<refused>"},
        {L"CON .", L"<refused>"},
        {L"conout$", L"<refused>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sanitised(c.name), c.expected) << c.name;
}

TEST(AccountCliTemplateName, TheResultIsBoundedByItsBuffer) {
    wchar_t out[8];
    EXPECT_TRUE(AccountCliTemplateSanitiseName(L"abc\\def", out, 8));  // seven and the terminator
    EXPECT_STREQ(out, L"abc\\def");
    // One character more needs nine with the terminator. The refusal empties the buffer, so the
    // result of the call before does not linger.
    EXPECT_FALSE(AccountCliTemplateSanitiseName(L"abc\\defg", out, 8));
    EXPECT_STREQ(out, L"");
    // Too long for the buffer that holds a single part, so it is refused before it reaches the
    // output.
    const std::wstring longPart(400, L'x');
    EXPECT_EQ(Sanitised(longPart.c_str()), L"<refused>");
    const std::wstring dots(400, L'.');
    EXPECT_EQ(Sanitised((dots + L"ok").c_str()), L"ok");  // dropped characters never count
}

// Takes two templates through save, overwrite, rename and delete. Each step works on what the last
// one left, so the order of the blocks matters.
TEST_F(AccountCliTemplateTest, SaveListRenameAndDelete) {
    unsigned error = 0;
    const unsigned fire = AccountCliTemplateSaveSkills(0, L"Fire", Build(6, 100), &error);
    ASSERT_TRUE(fire);
    EXPECT_EQ(error, ACCOUNT_TEMPLATE_SUCCESS);
    EXPECT_TRUE(AccountCliTemplateIsReady(ACCOUNT_TEMPLATE_TYPE_SKILL));
    EXPECT_TRUE(Exists(Skills() + L"Fire.txt"));
    const unsigned deep = AccountCliTemplateSaveSkills(0, L"PvP\\Arena\\Split", Build(2, 7), &error);
    ASSERT_TRUE(deep);
    EXPECT_TRUE(Exists(Skills() + L"PvP\\Arena\\Split.txt"));
    // No request was made, so the first save makes the type ready: one READY with type 0 comes
    // ahead of both ADDED.
    const Heard_t raised = {{UI_MSG_ACCOUNT_TEMPLATE_READY, 0},
                                                               {UI_MSG_ACCOUNT_TEMPLATE_ADDED, fire},
                                                               {UI_MSG_ACCOUNT_TEMPLATE_ADDED, deep}};
    EXPECT_EQ(Heard(), raised);

    // Only direct children are listed. "PvP" is there although no file lies in it, because adding
    // "PvP\Arena\Split" recorded both folders above the file.
    EXPECT_EQ(Listed(0, L""), (std::vector<std::wstring>{L"PvP\\", L"Fire"}));
    EXPECT_EQ(Listed(0, L"PvP"), (std::vector<std::wstring>{L"PvP\\Arena\\"}));
    EXPECT_EQ(Listed(0, L"PvP\\Arena"), (std::vector<std::wstring>{L"Split"}));
    EXPECT_EQ(Listed(1, L""), (std::vector<std::wstring>{}));
    EXPECT_STREQ(AccountCliTemplateGetPath(deep), L"PvP\\Arena\\Split");
    EXPECT_EQ(AccountCliTemplateQueryType(deep), ACCOUNT_TEMPLATE_TYPE_SKILL);

    // Saving a known name again overwrites it and says so.
    Heard().clear();
    // The name loses its space and dot and matches "Fire" without case, so the same id comes back,
    // with CHANGED and no ADDED.
    EXPECT_EQ(AccountCliTemplateSaveSkills(0, L" fire.", Build(6, 200), &error), fire);
    EXPECT_EQ(Heard(), (Heard_t{{UI_MSG_ACCOUNT_TEMPLATE_CHANGED, fire}}));
    AccountTemplateDataSkill data;
    ASSERT_TRUE(AccountCliTemplateGetSkills(fire, &data, &error));
    EXPECT_EQ(data.skill[0], 200u);
    AccountTemplateEquipData equipment;
    EXPECT_FALSE(AccountCliTemplateGetEquipment(fire, &equipment, &error));  // not of that type
    EXPECT_EQ(error, ACCOUNT_TEMPLATE_ERROR_FILE);

    // A rename never overwrites; on success the old one goes.
    EXPECT_FALSE(AccountCliTemplateRename(fire, L"PvP\\Arena\\Split", &error));
    EXPECT_EQ(error, ACCOUNT_TEMPLATE_ERROR_FILE);
    EXPECT_TRUE(AccountCliTemplateExists(fire));
    Heard().clear();
    // The new name is a new record with its own id, announced before the old one is removed.
    const unsigned renamed = AccountCliTemplateRename(fire, L"Elements\\Fire 2", &error);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(error, ACCOUNT_TEMPLATE_SUCCESS);
    EXPECT_FALSE(AccountCliTemplateExists(fire));
    EXPECT_FALSE(Exists(Skills() + L"Fire.txt"));
    EXPECT_TRUE(Exists(Skills() + L"Elements\\Fire 2.txt"));
    EXPECT_EQ(Heard(), (Heard_t{{UI_MSG_ACCOUNT_TEMPLATE_ADDED, renamed},
                                                                    {UI_MSG_ACCOUNT_TEMPLATE_REMOVED, fire}}));
    ASSERT_TRUE(AccountCliTemplateGetSkills(renamed, &data, &error));
    // The content goes along: 200 is the skill of the second save, not the 100 of the first.
    EXPECT_EQ(data.skill[0], 200u);

    Heard().clear();
    EXPECT_TRUE(AccountCliTemplateDelete(deep, &error));
    EXPECT_FALSE(Exists(Skills() + L"PvP\\Arena\\Split.txt"));
    EXPECT_EQ(Heard(), (Heard_t{{UI_MSG_ACCOUNT_TEMPLATE_REMOVED, deep}}));
    EXPECT_EQ(Listed(0, L"PvP\\Arena"), (std::vector<std::wstring>{}));
}

TEST_F(AccountCliTemplateTest, BadNamesAndDataAreRefused) {
    unsigned error = 0;
    // Spaces and dots alone leave nothing once cleaned.
    EXPECT_FALSE(AccountCliTemplateSaveSkills(0, L"  ...  ", Build(1, 1), &error));
    EXPECT_EQ(error, ACCOUNT_TEMPLATE_ERROR_NAME);
    EXPECT_FALSE(AccountCliTemplateSaveSkills(0, L"prn", Build(1, 1), &error));
    EXPECT_EQ(error, ACCOUNT_TEMPLATE_ERROR_NAME);
    AccountTemplateDataSkill thirteen = Build(1, 1);
    thirteen.attribCount = 13;
    // The name is fine here; it is the data that is refused, so the error differs from those
    // above.
    EXPECT_FALSE(AccountCliTemplateSaveSkills(0, L"Thirteen", thirteen, &error));
    EXPECT_EQ(error, ACCOUNT_TEMPLATE_ERROR_INVALID_CODE);
    // The folder and the name together pass the path limit.
    const std::wstring tooLong = std::wstring(120, L'd') + L"\\" + std::wstring(130, L'n');
    EXPECT_FALSE(AccountCliTemplateSaveSkills(0, tooLong.c_str(), Build(1, 1), &error));
    EXPECT_EQ(error, ACCOUNT_TEMPLATE_ERROR_FILE);
    // A name that would climb out lands inside.
    EXPECT_TRUE(AccountCliTemplateSaveSkills(0, L"..\\..\\escaped", Build(1, 1), &error));
    EXPECT_TRUE(Exists(Skills() + L"escaped.txt"));
    EXPECT_FALSE(Exists(m_folder + L"\\escaped.txt"));
}

TEST_F(AccountCliTemplateTest, TheScanFindsFoldersAndCodeFiles) {
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    ASSERT_TRUE(AccountTemplateEncodeSkills(Build(3, 55), code));
    // The line end after the code must not keep it from being read.
    WriteFile(Skills() + L"Good.txt", (std::string(code) + "\r\n").c_str());
    WriteFile(Skills() + L"Team\\Damaged.txt", "QIlkwK4mBAAAAAAAAAAAgXNPj");
    WriteFile(Skills() + L"Team\\Notes.doc", "x");
    // The scan goes by the extension and opens no file, so this one and the damaged one are listed
    // like the rest; only the ".doc" is left out.
    WriteFile(Skills() + L"Team\\Big.txt", std::string(5000, 'A').c_str());
    WriteFile(m_folder + L"\\Equipment\\Set.txt", "RkJCV4Guf");
    AccountCliTemplateRequest(ACCOUNT_TEMPLATE_TYPE_SKILL);
    AccountCliTemplateRequest(ACCOUNT_TEMPLATE_TYPE_SKILL);  // once only
    // Two requests raise one READY, as the second finds the type already scanned. The other type
    // is untouched: each is scanned on its own request.
    EXPECT_EQ(Heard(), (Heard_t{{UI_MSG_ACCOUNT_TEMPLATE_READY, 0}}));
    EXPECT_FALSE(AccountCliTemplateIsReady(ACCOUNT_TEMPLATE_TYPE_EQUIP));
    EXPECT_EQ(Listed(0, L""), (std::vector<std::wstring>{L"Team\\", L"Good"}));
    std::vector<std::wstring> team = Listed(0, L"Team");
    // The order in which the system hands out the files is not fixed, so the names are sorted
    // before they are compared.
    std::sort(team.begin(), team.end());
    EXPECT_EQ(team, (std::vector<std::wstring>{L"Big", L"Damaged"}));

    unsigned good = 0;
    ASSERT_TRUE(AccountCliTemplateFindDirEx(0, L"", &good));
    AccountTemplateDataSkill data;
    unsigned error = 0;
    ASSERT_TRUE(AccountCliTemplateGetSkills(good, &data, &error));
    EXPECT_EQ(data.profPrimary, 3u);
    // The bad content shows only on reading. The data must come back cleared: a primary of 3, left
    // from the good file, would fail the last check.
    for (unsigned id = 0; AccountCliTemplateFindDirEx(0, L"Team", &id);) {
        EXPECT_FALSE(AccountCliTemplateGetSkills(id, &data, &error));
        EXPECT_EQ(error, ACCOUNT_TEMPLATE_ERROR_INVALID_CODE) << AccountCliTemplateGetName(id);
        EXPECT_EQ(data.profPrimary, 0u);
    }

    AccountCliTemplateRequest(ACCOUNT_TEMPLATE_TYPE_EQUIP);
    unsigned set = 0;
    ASSERT_TRUE(AccountCliTemplateFindDirEx(1, L"", &set));
    AccountTemplateEquipData equipment;
    EXPECT_TRUE(AccountCliTemplateGetEquipment(set, &equipment, &error));
    EXPECT_EQ(equipment.item[0].upgrade[0], 389u);

    // A reload forgets the records; a deleted file's record goes with a delete.
    Heard().clear();
    // Reloading drops the records but does not scan, so the type is not ready until it is
    // requested again.
    AccountCliTemplateReload(ACCOUNT_TEMPLATE_TYPE_EQUIP);
    EXPECT_EQ(Heard(), (Heard_t{{UI_MSG_ACCOUNT_TEMPLATE_REMOVED, set}}));
    EXPECT_FALSE(AccountCliTemplateIsReady(ACCOUNT_TEMPLATE_TYPE_EQUIP));
    EXPECT_FALSE(AccountCliTemplateExists(set));
    DeleteFileW((Skills() + L"Good.txt").c_str());
    // The file is already gone, yet the delete succeeds and drops the record.
    EXPECT_TRUE(AccountCliTemplateDelete(good, &error));
    EXPECT_FALSE(AccountCliTemplateExists(good));
}

TEST_F(AccountCliTemplateTest, TheTypeFolderIsShown) {
    wchar_t folder[ACCOUNT_TEMPLATE_PATH_CHARS];
    AccountCliTemplateGetDisplayName(ACCOUNT_TEMPLATE_TYPE_EQUIP, ACCOUNT_TEMPLATE_STORE_LOCAL, folder);
    // The type's folder is shown without a backslash at its end.
    EXPECT_EQ(std::wstring(folder), m_folder + L"\\Equipment");
    EXPECT_EQ(AccountCliTemplateImportCode(L"RkJCV4Guf"), ACCOUNT_TEMPLATE_TYPE_EQUIP);
    // With its last character changed the text is no valid code, and the answer is the number of
    // types, one past the last real type.
    EXPECT_EQ(AccountCliTemplateImportCode(L"RkJCV4Gug"), ACCOUNT_TEMPLATE_TYPES);
}
