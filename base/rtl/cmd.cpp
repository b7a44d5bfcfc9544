/*
 * Parses a command line into typed values held in a table of option entries, one per definition.
 * The text is cut into tokens, and each token is offered in turn to an option still waiting for
 * its value, to the named options, to a response file, to the next positional argument and last to
 * the caller's callback. A response file runs through the same token loop with the same parse
 * state, so the two routines call each other. Entries live as long as the parser and carry their
 * values from parse to parse, while the parse state starts afresh each time. The platform's two
 * procedures are shared by all parsers and must be set before a parse that needs them.
 */
#include "base/rtl/cmd.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"

static const wchar_t TOKEN_DELIMITERS[] = L" \"\t\r\n\x1A";
// The token set plus the signs that may stand around a name. The text to match ends at the first
// of these, so a definition whose name contains one can never match.
static const wchar_t NAME_DELIMITERS[] = L" \"\t\r\n\x1A-/=:+";
static const unsigned NO_ENTRY = (unsigned)-1;

static FCmdGetCommandLine s_getCommandLine;
static FCmdReadFile s_readFile;

namespace {
struct CmdEntry {
    unsigned flags;
    const wchar_t* name;
    unsigned id;
    // One word for every type: a flag's 0 or 1, a number's bits, or a pointer to text.
    uintptr_t value;
    wchar_t* owned;  // a string option's heap copy
    unsigned nameLen;
    bool set;
};

class CCmdParser : public CHandleObject {
public:
    ~CCmdParser() override {
        for (CmdEntry& entry : m_entries)
            ExeHeapFree(entry.owned);
    }

    TArray<CmdEntry> m_entries;
    TArray<unsigned> m_idIndex;     // entry index by id, for small ids
    TArray<unsigned> m_positional;  // required ones first
    unsigned m_required = 0;
};

// One parse: the callbacks and what carries over from token to token.
struct CmdState {
    CCmdParser* parser;
    FCmdExtraArg extraProc;
    FCmdError errorProc;
    void* param;
    CmdEntry* waiting;  // an option whose value is the next token
    // Counts the positional arguments filled so far, as an index into m_positional and not into
    // m_entries.
    unsigned positional;
    unsigned depth;
    unsigned files;  // response files read so far, and their characters
    unsigned chars;
};
}  // namespace

static CCmdParser* GetParser(HCmdParser parser) {
    CHandleObject* object = HandleGetObject(HandleToRec(parser), HANDLE_KEY_CMDPARSER);
    ASSERT(object);
    return static_cast<CCmdParser*>(object);
}

// The zero test keeps the end of the text from counting as a delimiter; the loops that skip
// delimiters rely on it to stop there.
static bool IsDelimiter(wchar_t ch, const wchar_t delimiters[]) {
    return ch && StrChr(delimiters, ch);
}

static unsigned TypeOf(const CmdEntry& entry) {
    return entry.flags & CMD_TYPE_MASK;
}

void CmdSetCommandLineProc(FCmdGetCommandLine proc) {
    s_getCommandLine = proc;
}

void CmdSetReadFileProc(FCmdReadFile proc) {
    s_readFile = proc;
}

const wchar_t* CmdSkipProgramName(const wchar_t cmdLine[]) {
    const wchar_t* s = cmdLine;
    if (*s == L'"') {
        const wchar_t* close = StrChr(s + 1, L'"');
        if (!close)
            return s + StrLen(s);
        s = close + 1;
    }
    // After a quoted name this also drops whatever is joined to the closing quote, up to the next
    // blank.
    while (*s && *s != L' ' && *s != L'\t')
        ++s;
    return s;
}

HCmdParser CmdParserCreate(const CmdDef defs[], unsigned count) {
    ASSERT(defs || !count);
    CCmdParser* parser = new CCmdParser;
    parser->m_entries.SetCountExact(count);

    unsigned maxId = 0;
    for (unsigned loop = 0; loop < count; ++loop) {
        const CmdDef& def = defs[loop];
        bool flagged = (def.flags & CMD_ARG_MASK) != 0;
        // Named options have a name, positional arguments none.
        ASSERT_TEXT(flagged != (def.name != nullptr), "flagged || !def[loop].name");
        // An empty name would match before every text and never advance.
        ASSERT(flagged || *def.name);

        CmdEntry& entry = parser->m_entries[loop];
        entry.flags = def.flags;
        entry.name = def.name;
        entry.id = def.id;
        entry.owned = nullptr;
        entry.nameLen = def.name ? StrLen(def.name) : 0;
        entry.set = false;
        unsigned argType = def.flags & CMD_TYPE_MASK;
        switch (argType) {
            case CMD_TYPE_FLAG:
                entry.value = (def.flags & CMD_FLAG_DEFAULT_ON) ? 1 : 0;
                break;
            case CMD_TYPE_STRING:
                // The default is a literal and owned stays null, so only heap copies are ever
                // freed.
                entry.value = reinterpret_cast<uintptr_t>(L"");
                break;
            case CMD_TYPE_FLOAT:
            case CMD_TYPE_INT:
            case CMD_TYPE_UNSIGNED:
                entry.value = 0;
                break;
            default:
                ASSERT_SWITCH_UNREACHED(argType);
        }
        if (def.id > maxId)
            maxId = def.id;
    }

    // Small ids are found through the index, the rest by a search.
    unsigned indexSize = count ? maxId + 1 : 0;
    // The cap keeps one large id from making a huge index. With ids 1, 2 and 500, maxId + 1 is 501
    // but the index gets 2 * 3 = 6 places; id 500 is then found by the search.
    if (indexSize > 2 * count)
        indexSize = 2 * count;
    parser->m_idIndex.SetCountExact(indexSize);
    for (unsigned& index : parser->m_idIndex)
        index = NO_ENTRY;
    // Runs backwards so that the first of several definitions with the same id wins, as it does in
    // the search.
    for (unsigned loop = count; loop-- > 0;) {
        if (defs[loop].id < indexSize)
            parser->m_idIndex[defs[loop].id] = loop;
    }

    // The first pass collects the required arguments and the second the optional ones. An optional
    // entry 0 and a required entry 1 give the order 1, 0 with m_required at 1, so comparing the
    // filled count with m_required is enough to find a missing one.
    for (unsigned pass = 0; pass < 2; ++pass) {
        for (unsigned loop = 0; loop < count; ++loop) {
            unsigned kind = defs[loop].flags & CMD_ARG_MASK;
            if (kind && (kind == CMD_ARG_REQUIRED) == (pass == 0))
                parser->m_positional.Add(loop);
        }
        if (pass == 0)
            parser->m_required = parser->m_positional.Count();
    }

    return HandleFromRec<HCmdParser>(HandleCreate(parser, "HCmdParser", HANDLE_KEY_CMDPARSER, nullptr, nullptr));
}

void CmdParserClose(HCmdParser parser) {
    HandleClose(HandleToRec(parser));
}

uintptr_t CmdParserGetString(HCmdParser parser, unsigned id) {
    CCmdParser* object = GetParser(parser);
    unsigned index = NO_ENTRY;
    if (id < object->m_idIndex.Count()) {
        index = object->m_idIndex[id];
    } else {
        for (unsigned loop = 0; loop < object->m_entries.Count(); ++loop) {
            if (object->m_entries[loop].id == id) {
                index = loop;
                break;
            }
        }
    }
    ASSERT_TEXT(index != NO_ENTRY, "arg");
    return object->m_entries[index].value;
}

// The message is sized by its texts, so no argument is ever cut or overflows.
static void ReportError(const CmdState& state, unsigned code, const wchar_t arg[], const wchar_t value[]) {
    if (!state.errorProc)
        return;
    // Indexed by the CMD_ERROR_ codes, so the order must follow their values.
    static const wchar_t* const FORMATS[] = {
        L"Invalid argument: %s",
        L"Invalid file: %s",
        L"Argument %s invalid value: %s",
        L"Too few arguments",
        L"Too many arguments: %s",
    };
    ASSERT(code < sizeof(FORMATS) / sizeof(FORMATS[0]));
    TArray<wchar_t> message;
    message.SetCount((arg ? StrLen(arg) : 0) + (value ? StrLen(value) : 0) + 256);
    StrPrintf(message.Ptr(), message.Count(), FORMATS[code], arg ? arg : L"", value ? value : L"");
    state.errorProc(message.Ptr(), code, arg, value, state.param);
}

static void SetValue(const CmdState& state, CmdEntry* entry, const wchar_t value[]) {
    entry->set = true;
    // What end points at decides whether the value is reported below. A flag text other than
    // empty, "+" or "-" leaves it at the start, so "-f=yes" is reported and the flag keeps its
    // value.
    const wchar_t* end = value;
    unsigned argType = TypeOf(*entry);
    switch (argType) {
        case CMD_TYPE_FLAG: {
            bool on = (entry->flags & CMD_FLAG_DEFAULT_ON) != 0;
            // A bare flag takes the opposite of its default, not of its current value, so naming
            // it twice does not switch it back.
            if (!value[0])
                entry->value = on ? 0 : 1;
            else if (value[0] == L'+' && !value[1])
                entry->value = 1;
            else if (value[0] == L'-' && !value[1])
                entry->value = 0;
            else
                break;
            return;
        }
        case CMD_TYPE_FLOAT: {
            float number = StrToFloat(value, &end);
            uint32_t bits;
            // Keeps the bit pattern, not a rounded number: 1.0 is stored as 0x3F800000, and
            // CmdParserGetFloat copies it back.
            memcpy(&bits, &number, sizeof(bits));
            entry->value = bits;
            break;
        }
        case CMD_TYPE_INT:
            // Going through unsigned stops sign extension in a 64-bit word: -1 is stored as
            // 0xFFFFFFFF.
            entry->value = (unsigned)StrToInt(value, &end, 0);
            break;
        case CMD_TYPE_UNSIGNED:
            entry->value = StrToUnsigned(value, &end, 0);
            break;
        case CMD_TYPE_STRING:
            // Text fetched earlier for this option becomes invalid here.
            ExeHeapFree(entry->owned);
            entry->owned = StrDup(value);
            entry->value = reinterpret_cast<uintptr_t>(entry->owned);
            return;
        default:
            ASSERT_SWITCH_UNREACHED(argType);
    }
    if (*end) {
        const wchar_t* name = entry->name ? entry->name : L"";
        ReportError(state, CMD_ERROR_VALUE, name, value);
    }
}

static bool NameEqual(const CmdEntry& entry, const wchar_t name[], const wchar_t text[], unsigned chars) {
    return (entry.flags & CMD_CASE_SENSITIVE) ? !StrCmp(name, text, chars) : !StrCmpI(name, text, chars);
}

// The named option that the text starts with: a whole name at once, else the
// longest prefix (the later of equals). With a previous option, only names
// that continue its name are tried, against the rest of the name. Returns the
// characters of the text the match takes.
static CmdEntry* MatchName(CCmdParser* parser, const wchar_t text[], unsigned textLen, const CmdEntry* prev,
                           unsigned* matched) {
    CmdEntry* best = nullptr;
    unsigned bestLen = 0;
    // With options "no" and "nofoo", the token "-no+foo" first matches "no"; the rest, "foo", is
    // then compared with "nofoo" from its third character.
    unsigned skip = prev ? prev->nameLen : 0;
    for (CmdEntry& entry : parser->m_entries) {
        if (!entry.name || entry.nameLen <= skip)
            continue;
        if (prev && !NameEqual(entry, entry.name, prev->name, skip))
            continue;
        unsigned len = entry.nameLen - skip;
        if (len > textLen || !NameEqual(entry, entry.name + skip, text, len))
            continue;
        if (len == textLen) {
            *matched = len;
            return &entry;
        }
        // For the text "port6112" and the names "p" and "port", the lengths are 1 and 4, so "port"
        // wins and "6112" is left over as its value.
        if (len >= bestLen) {
            best = &entry;
            bestLen = len;
        }
    }
    *matched = bestLen;
    return best;
}

// The text of a token from its '-' or '/'. False when a name matched nothing.
static bool ParseOptionText(CmdState* state, const wchar_t token[]) {
    CCmdParser* parser = state->parser;
    const wchar_t* s = token;
    const CmdEntry* prev = nullptr;
    for (;;) {
        while (IsDelimiter(*s, NAME_DELIMITERS))
            ++s;
        if (!*s)
            return true;
        const wchar_t* nameEnd = s;
        while (*nameEnd && !IsDelimiter(*nameEnd, NAME_DELIMITERS))
            ++nameEnd;
        unsigned textLen = (unsigned)(nameEnd - s);

        unsigned matched = 0;
        // Continuations of the previous name come first; the whole table is tried only when none
        // fits.
        CmdEntry* entry = prev ? MatchName(parser, s, textLen, prev, &matched) : nullptr;
        if (!entry)
            entry = MatchName(parser, s, textLen, nullptr, &matched);
        if (!entry) {
            // The name is not terminated inside the token, so the callback gets a copy, which
            // lives only until this block ends.
            TArray<wchar_t> text;
            text.SetCount(textLen + 1);
            StrCopy(text.Ptr(), s, textLen + 1);
            ReportError(*state, CMD_ERROR_ARGUMENT, text.Ptr(), nullptr);
            return false;
        }

        const wchar_t* after = s + matched;
        bool flag = TypeOf(*entry) == CMD_TYPE_FLAG;
        // Names are never empty, so each round moves forward by at least one character.
        if (flag && after < nameEnd) {
            SetValue(*state, entry, L"");  // grouped flags: -ab
            prev = entry;
            s = after;
            continue;
        }
        // The value runs to the end of the token, delimiters included: "-path=a/b-c" gives
        // "a/b-c".
        if (*after == L'=' || *after == L':') {
            SetValue(*state, entry, after + 1);
            return true;
        }
        if (!flag) {
            if (after < nameEnd)
                SetValue(*state, entry, after);  // -port6112
            else
                state->waiting = entry;
            return true;
        }
        // The sign belongs to the flag before it: "-a-b" turns a off and then goes on with b.
        if (*after == L'+' || *after == L'-') {
            const wchar_t sign[] = {*after, 0};
            SetValue(*state, entry, sign);
            s = after + 1;
        } else {
            SetValue(*state, entry, L"");
            s = after;
        }
        prev = entry;
    }
}

static bool ParseText(CmdState* state, const wchar_t text[]);

static bool ParseResponseFile(CmdState* state, const wchar_t path[]) {
    wchar_t* data = nullptr;
    // The command line itself has depth 0, so eight files may nest and a ninth is refused. A
    // missing reader ends in the same error.
    if (state->depth < CMD_MAX_RESPONSE_DEPTH && state->files < CMD_MAX_RESPONSE_FILES && s_readFile) {
        // Counted before the read, so files that cannot be read use up the limit too.
        ++state->files;
        data = s_readFile(path);
    }
    if (data) {
        ASSERT_TEXT(*data == CMD_UNICODE_BOM, "*data == UNICODE_BOM");
        unsigned chars = StrLen(data + 1);
        // state->chars never exceeds the total, so the subtraction cannot wrap, as a sum of the
        // two lengths might.
        if (chars > CMD_MAX_RESPONSE_TOTAL_CHARS - state->chars) {
            ExeHeapFree(data);
            data = nullptr;
        } else {
            state->chars += chars;
        }
    }
    if (!data) {
        ReportError(*state, CMD_ERROR_FILE, path, nullptr);
        return false;
    }
    ++state->depth;
    // The shared state lets a file fill the next positional arguments, or end with an option whose
    // value follows "@file" on the command line. The data must stay allocated until this returns,
    // since the cursor walks through it.
    bool result = ParseText(state, data + 1);
    --state->depth;
    ExeHeapFree(data);
    return result;
}

static bool ParseToken(CmdState* state, const wchar_t token[]) {
    // Comes before every other test, so a value may begin with '-', '/' or '@': "-port -5" hands
    // "-5" to the option.
    if (state->waiting) {
        CmdEntry* entry = state->waiting;
        state->waiting = nullptr;
        SetValue(*state, entry, token);
        return true;
    }
    if ((token[0] == L'-' || token[0] == L'/') && ParseOptionText(state, token))
        return true;
    if (token[0] == L'@')
        return ParseResponseFile(state, token + 1);

    CCmdParser* parser = state->parser;
    if (state->positional < parser->m_positional.Count()) {
        SetValue(*state, &parser->m_entries[parser->m_positional[state->positional++]], token);
        return true;
    }
    if (state->extraProc && state->extraProc(token, state->param))
        return true;
    ReportError(*state, CMD_ERROR_TOO_MANY, token, nullptr);
    return false;
}

static bool ParseText(CmdState* state, const wchar_t text[]) {
    // Cursor and token belong to this call, so the outer text resumes just after "@file" when a
    // nested one is done.
    const wchar_t* cursor = text;
    TArray<wchar_t> token;
    for (;;) {
        token.SetCount(0);
        if (!StrGetToken(&cursor, &token, TOKEN_DELIMITERS))
            return true;
        if (!ParseToken(state, token.Ptr()))
            return false;
    }
}

bool CmdParserParse(HCmdParser parser, FCmdExtraArg extraProc, FCmdError errorProc, const wchar_t cmdLine[],
                    void* param) {
    CCmdParser* object = GetParser(parser);
    if (!cmdLine) {
        ASSERT(s_getCommandLine);
        cmdLine = CmdSkipProgramName(s_getCommandLine());
        while (*cmdLine == L' ' || *cmdLine == L'\t')
            ++cmdLine;
    }

    CmdState state = {object, extraProc, errorProc, param, nullptr, 0, 0, 0, 0};
    // Values set before the failing token stay in the entries.
    if (!ParseText(&state, cmdLine))
        return false;
    if (state.positional < object->m_required) {
        ReportError(state, CMD_ERROR_TOO_FEW, nullptr, nullptr);
        return false;
    }
    return true;
}
