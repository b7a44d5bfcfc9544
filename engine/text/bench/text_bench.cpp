// Localized text: a page of typical interface texts (ids with number and
// string parameters, nested names, fixups) decoded from strings in memory,
// in texts per second; and the grammar check of the same page's words
// against a plain linear scan of them, the least any check could cost.
// Prints one line per figure: what, ours, peer, ratio (best of five turns,
// ours and the peer taken in turns).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/exe/file.h"
#include "engine/text/tests/textrecords.h"
#include "engine/text/text.h"

namespace {

const unsigned FILE_ID = 1;
const unsigned TURNS = 5;

// The page's strings, by id; ids 20 and up are names put into the others.
const wchar_t* const STRINGS[] = {
    L"Level %num1%",
    L"%str1% has joined the party.",
    L"You receive %num1% gold.",
    L"[an] %str1% drops from [the] %str2%.",
    L"Salvage %num1% item[s]?",
    L"%str1% deals %num1% damage to %str2%.",
    L"Health: %num1% / %num2%",
    L"%num1% of %num2% quest[s] completed",
    L"Travel to %str1% for %num1% gold?",
    L"[the] %str1% is out of stock.",
    L"Your guild has %num1% member[s] online.",
    L"Equip [an] %str1%",
    L"%str1% whispers: %str2%",
    L"Requires level %num1%",
    L"Sell for %num1% gold",
    L"Skill points: %num1%",
    L"%num1% minute[s] remaining",
    L"Invite %str1% to your party?",
    L"You have learned %str1%.",
    L"Attribute points: %num1%",
    L"Iron Sword",
    L"[proper]Brightwater",
    L"Captain [proper]Bo",
    L"apple",
    L"[u]Elixir of Might",
    L"Cave Troll",
};

Bytes Record(unsigned id) {
    const std::wstring text = STRINGS[id];
    // The names packed as the game's files pack them, the rest wide.
    return id >= 20 ? PackedRecord(text, 7, 0x40) : WideRecord(text);
}

struct PageText {
    unsigned id;
    std::vector<TextParam> params;
};

// The page, its texts built once and kept in one buffer each.
std::vector<std::vector<wchar_t>> BuildPage() {
    const wchar_t* player = L"Mira of the [North]";
    std::vector<PageText> texts = {
        {0, {{TEXT_PARAM_NUM1, 20}}},
        {1, {{TEXT_PARAM_STR1, 0, player}}},
        {2, {{TEXT_PARAM_NUM1, 1250}}},
        {3, {{TEXT_PARAM_SEGMENT1, 0, nullptr}, {TEXT_PARAM_SEGMENT1 + 1, 0, nullptr}}},
        {4, {{TEXT_PARAM_NUM1, 1}}},
        {5, {{TEXT_PARAM_SEGMENT1, 0, nullptr}, {TEXT_PARAM_NUM1, 312}, {TEXT_PARAM_STR1 + 1, 0, player}}},
        {6, {{TEXT_PARAM_NUM1, 480}, {TEXT_PARAM_NUM1 + 1, 525}}},
        {7, {{TEXT_PARAM_NUM1, 3}, {TEXT_PARAM_NUM1 + 1, 12}}},
        {8, {{TEXT_PARAM_SEGMENT1, 0, nullptr}, {TEXT_PARAM_NUM1, 1500}}},
        {9, {{TEXT_PARAM_SEGMENT1, 0, nullptr}}},
        {10, {{TEXT_PARAM_NUM1, 37}}},
        {11, {{TEXT_PARAM_SEGMENT1, 0, nullptr}}},
        {12, {{TEXT_PARAM_STR1, 0, player}, {TEXT_PARAM_STR1 + 1, 0, L"meet me at the gate"}}},
        {13, {{TEXT_PARAM_NUM1, 15}}},
        {14, {{TEXT_PARAM_NUM1, 2400000}}},
        {15, {{TEXT_PARAM_NUM1, 8}}},
        {16, {{TEXT_PARAM_NUM1, 45}}},
        {17, {{TEXT_PARAM_STR1, 0, player}}},
        {18, {{TEXT_PARAM_SEGMENT1, 0, nullptr}}},
        {19, {{TEXT_PARAM_NUM1, 0}}},
    };
    // The nested names, in turn.
    unsigned name = 20;
    std::vector<std::vector<wchar_t>> page;
    for (unsigned copy = 0; copy < 2; ++copy) {
        for (PageText& text : texts) {
            std::vector<std::vector<wchar_t>> names;
            for (TextParam& param : text.params) {
                if (param.kind >= TEXT_PARAM_SEGMENT1 && param.kind < TEXT_PARAM_PLAYER1) {
                    const wchar_t* coded = TextEncodeId(name);
                    name = name + 1 < 26 ? name + 1 : 20;
                    names.emplace_back(coded, coded + wcslen(coded) + 1);
                    param.text = names.back().data();
                }
            }
            text.params.push_back({});
            const wchar_t* coded = TextEncodeParams(text.id, text.params.data());
            text.params.pop_back();
            page.emplace_back(coded, coded + wcslen(coded) + 1);
            TextFreeScratch();
        }
    }
    return page;
}

// The shorter of the time run takes and the best so far, in seconds.
template <class F>
double BestSeconds(F run, double best) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return std::min(best, seconds.count());
}

volatile unsigned s_sink;

void Count(const wchar_t text[], void*) {
    s_sink = s_sink + text[0];
}

}  // namespace

int main() {
    W9xInstall();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"qmtextbench-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
    unsigned error = 0;
    HArchive archive = FileArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    if (!archive) {
        printf("cannot make the archive %ls\n", path.c_str());
        return 1;
    }
    FileArchiveSetDefault(archive);
    std::vector<Bytes> records;
    for (unsigned id = 0; id < std::size(STRINGS); ++id)
        records.push_back(Record(id));
    const Bytes file = StringFile(records, 1024);
    HFile written = FileOpen(nullptr, FILE_ID, 0, FILE_OPEN_WRITE, &error);
    FileWrite(written, file.data(), (unsigned)file.size());
    HandleClose(HandleToRec(written));

    wchar_t pseudo[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(FILE_ID, pseudo, FILE_PSEUDO_PATH_CHARS);
    const wchar_t* paths[] = {pseudo};
    TextSetDownloadFunc([](unsigned) {}, 1024);
    TextSetLanguageFiles(0, 1, paths);
    const std::vector<std::vector<wchar_t>> page = BuildPage();

    // The strings into memory: the page's first decode waits for the file.
    std::vector<std::wstring> shown;
    auto keep = [](const wchar_t t[], void* p) { ((std::vector<std::wstring>*)p)->push_back(t); };
    for (const auto& text : page)
        TextDecode(text.data(), keep, &shown);
    for (DWORD start = GetTickCount(); shown.size() < page.size() && GetTickCount() - start < 10000; Sleep(1))
        TextUpdate(8);
    if (shown.size() < page.size()) {
        printf("the string file was not read\n");
        return 1;
    }
    // In memory now: each decode answers before it returns.
    std::wstring example[2];
    for (unsigned i = 0; i < 2; ++i)
        TextDecode(page[3 + 2 * i].data(), [](const wchar_t t[], void* p) { *(std::wstring*)p = t; }, &example[i]);
    printf("for example: \"%ls\", \"%ls\"\n", example[0].c_str(), example[1].c_str());

    const unsigned PAGES = 2000;
    double decode = 1e30;
    for (unsigned turn = 0; turn < TURNS; ++turn) {
        decode = BestSeconds(
            [&] {
                for (unsigned pass = 0; pass < PAGES; ++pass) {
                    for (const auto& text : page)
                        TextDecode(text.data(), Count, nullptr);
                }
            },
            decode);
    }
    printf("coded texts decoded per second (a page of %u), %.0f\n", (unsigned)page.size(),
           PAGES * page.size() / decode);

    // The grammar check against a scan that only reads every word once.
    unsigned words = 0;
    for (const auto& text : page)
        words += (unsigned)text.size();
    const unsigned CHECKS = 20000;
    double ours = 1e30, peer = 1e30;
    for (unsigned turn = 0; turn < TURNS; ++turn) {
        ours = BestSeconds(
            [&] {
                for (unsigned pass = 0; pass < CHECKS; ++pass) {
                    for (const auto& text : page)
                        s_sink = s_sink + TextValidateCoded(text.data());
                }
            },
            ours);
        peer = BestSeconds(
            [&] {
                for (unsigned pass = 0; pass < CHECKS; ++pass) {
                    for (const auto& text : page) {
                        unsigned sum = 0;
                        for (const wchar_t* word = text.data(); *word; ++word)
                            sum += *word;
                        s_sink = s_sink + sum;
                    }
                }
            },
            peer);
    }
    const double million = 1e6;
    printf("coded text words checked per second (millions), %.1f, %.1f, %.2f\n", CHECKS * words / ours / million,
           CHECKS * words / peer / million, peer / ours);

    HandleClose(HandleToRec(archive));
    while (ArchiveMgrTestOpenCount())
        Sleep(1);
    DeleteFileW(path.c_str());
    return 0;
}
