#include "qm/param/param.h"
#include "qm/param/paramtest.h"

#include <cstdint>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/oscmd.h"
#include "base/rtl/cmd.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/str.h"

#define arrsize(a) (sizeof(a) / sizeof((a)[0]))

static const CmdDef s_options[] = {
    {CMD_TYPE_STRING, L"authsrv", PARAM_STRING_AUTHSRV},
    {CMD_TYPE_FLAG, L"bmp", PARAM_FLAG_BMP},
    {CMD_TYPE_STRING, L"character", PARAM_STRING_CHARACTER},
    {CMD_TYPE_FLAG, L"diag", PARAM_FLAG_DIAG},
    {CMD_TYPE_FLAG, L"dsound", PARAM_FLAG_DSOUND},
    {CMD_TYPE_FLAG, L"dx8", PARAM_FLAG_DX8},
    {CMD_TYPE_STRING, L"email", PARAM_STRING_EMAIL},
    {CMD_TYPE_FLAG, L"exit", PARAM_FLAG_EXIT},
    {CMD_TYPE_UNSIGNED, L"fps", PARAM_VALUE_FPS},
    {CMD_TYPE_FLAG, L"fqdn", PARAM_FLAG_FQDN},
    {CMD_TYPE_FLAG, L"lodfull", PARAM_FLAG_LODFULL},
    {CMD_TYPE_FLAG, L"image", PARAM_FLAG_IMAGE},
    {CMD_TYPE_STRING, L"map", PARAM_STRING_MAP},
    {CMD_TYPE_FLAG, L"mce", PARAM_FLAG_MCE},
    {CMD_TYPE_FLAG, L"mute", PARAM_FLAG_MUTE},
    {CMD_TYPE_FLAG, L"newauth", PARAM_FLAG_NEWAUTH},
    {CMD_TYPE_FLAG, L"oldauth", PARAM_FLAG_OLDAUTH},
    {CMD_TYPE_FLAG, L"oldfov", PARAM_FLAG_OLDFOV},
    {CMD_TYPE_STRING, L"password", PARAM_STRING_PASSWORD},
    {CMD_TYPE_FLAG, L"perf", PARAM_FLAG_PERF},
    {CMD_TYPE_UNSIGNED, L"port", PARAM_VALUE_PORT},
    {CMD_TYPE_STRING, L"portal", PARAM_STRING_PORTAL},
    {CMD_TYPE_STRING, L"portaldll", PARAM_STRING_PORTALDLL},
    {CMD_TYPE_FLAG, L"repair", PARAM_FLAG_REPAIR},
    {CMD_TYPE_FLAG, L"resetmap", PARAM_FLAG_RESETMAP},
    {CMD_TYPE_FLAG, L"nofqdn", PARAM_FLAG_NOFQDN},
    {CMD_TYPE_FLAG, L"noshaders", PARAM_FLAG_NOSHADERS},
    {CMD_TYPE_FLAG, L"nosound", PARAM_FLAG_NOSOUND},
    {CMD_TYPE_FLAG, L"noui", PARAM_FLAG_NOUI},
    {CMD_TYPE_FLAG, L"sndasio", PARAM_FLAG_SNDASIO},
    {CMD_TYPE_FLAG, L"sndfastbuf", PARAM_FLAG_SNDFASTBUF},
    {CMD_TYPE_FLAG, L"sndwinmm", PARAM_FLAG_SNDWINMM},
    {CMD_TYPE_FLAG, L"uninstall", PARAM_FLAG_UNINSTALL},
    {CMD_TYPE_FLAG, L"update", PARAM_FLAG_UPDATE},
    {CMD_TYPE_FLAG, L"windowed", PARAM_FLAG_WINDOWED},
    {CMD_TYPE_FLAG, L"prefresetlocal", PARAM_FLAG_PREFRESETLOCAL},
};
static_assert(arrsize(s_options) == 36);

static bool s_parsed;
static unsigned s_flags[PARAM_FLAGS];
static wchar_t s_strings[PARAM_STRINGS][PARAM_STRING_CHARS];
static unsigned s_values[PARAM_VALUES];

// Every option of the table is overwritten, given or not.
static void ParseText(const wchar_t text[]) {
    HCmdParser parser = CmdParserCreate(s_options, arrsize(s_options));
    ASSERT(parser);
    CmdParserParse(parser, nullptr, nullptr, text, nullptr);
    for (const CmdDef* ptr = s_options; ptr != s_options + arrsize(s_options); ++ptr) {
        uintptr_t word = CmdParserGetString(parser, ptr->id);
        switch (ptr->flags & CMD_TYPE_MASK) {
            case CMD_TYPE_FLAG:
                ASSERT_TEXT(ptr->id - PARAM_FLAG_FIRST < arrsize(s_flags),
                            "ptr->id - PARAM_FLAG_FIRST < arrsize(s_flags)");
                s_flags[ptr->id - PARAM_FLAG_FIRST] = word ? 1 : 0;
                break;
            case CMD_TYPE_STRING:
                ASSERT_TEXT(ptr->id - PARAM_STRING_FIRST < arrsize(s_strings),
                            "ptr->id - PARAM_STRING_FIRST < arrsize(s_strings)");
                StrCopy(s_strings[ptr->id - PARAM_STRING_FIRST], reinterpret_cast<const wchar_t*>(word),
                        PARAM_STRING_CHARS);
                break;
            case CMD_TYPE_UNSIGNED:
                ASSERT_TEXT(ptr->id - PARAM_VALUE_FIRST < arrsize(s_values),
                            "ptr->id - PARAM_VALUE_FIRST < arrsize(s_values)");
                s_values[ptr->id - PARAM_VALUE_FIRST] = (unsigned)word;
                break;
            default:
                ASSERT_SWITCH_UNREACHED(ptr->flags & CMD_TYPE_MASK);
        }
    }
    CmdParserClose(parser);
}

// Response files come through the program's file layer, so an archive pseudo
// path names one as well as a disk path does.
static wchar_t* ReadResponseFile(const wchar_t path[]) {
    unsigned error = 0;
    HFile file = FileOpenPath(path, FILE_OPEN_READ, &error);
    if (!file)
        return nullptr;
    unsigned bytes = 0;
    const wchar_t* text = FileReadText(file, &bytes);
    wchar_t* copy = nullptr;
    unsigned chars = bytes / sizeof(wchar_t);  // the mark and the text
    if (text && chars && chars - 1 <= CMD_MAX_RESPONSE_CHARS) {
        copy = (wchar_t*)ALLOC((chars + 1) * sizeof(wchar_t));
        memcpy(copy, text, chars * sizeof(wchar_t));
        copy[chars] = 0;
    }
    if (text)
        FileFreeData(file, text);
    HandleClose(HandleToRec(file));
    return copy;
}

static void Install() {
    OsCmdInstall();
    CmdSetReadFileProc(ReadResponseFile);
}

void ParamParse() {
    if (s_parsed)
        return;
    s_parsed = true;
    Install();
    ParseText(nullptr);
}

void ParamTestParse(const wchar_t args[]) {
    ASSERT(args);
    s_parsed = true;
    Install();
    ParseText(args);
}

// Range checks whose texts name the arrays as crash reports show them.
#define CHECK_FLAG(flag)                                        \
    ASSERT_TEXT((flag) - PARAM_FLAG_FIRST < arrsize(s_flags), \
                "flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0]))")
#define CHECK_STRING(string)                                          \
    ASSERT_TEXT((string) - PARAM_STRING_FIRST < arrsize(s_strings), \
                "string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0]))")
#define CHECK_VALUE(value)                                         \
    ASSERT_TEXT((value) - PARAM_VALUE_FIRST < arrsize(s_values), \
                "value - PARAM_VALUE_FIRST < (sizeof(s_values) / sizeof((s_values)[0]))")

unsigned ParamGetFlag(unsigned flag) {
    CHECK_FLAG(flag);
    return s_flags[flag - PARAM_FLAG_FIRST];
}

const wchar_t* ParamGetString(unsigned string) {
    CHECK_STRING(string);
    return s_strings[string - PARAM_STRING_FIRST];
}

unsigned ParamGetValue(unsigned value) {
    CHECK_VALUE(value);
    return s_values[value - PARAM_VALUE_FIRST];
}

unsigned ParamSetFlag(unsigned flag, unsigned value) {
    CHECK_FLAG(flag);
    s_flags[flag - PARAM_FLAG_FIRST] = value ? 1 : 0;
    return 1;
}

unsigned ParamSetString(unsigned string, const wchar_t text[]) {
    CHECK_STRING(string);
    ASSERT(text);
    StrCopy(s_strings[string - PARAM_STRING_FIRST], text, PARAM_STRING_CHARS);
    return 1;
}
