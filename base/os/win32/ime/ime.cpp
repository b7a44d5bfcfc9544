// The input-method layer: mode selection, the input-method manager, and the
// records it turns the manager's messages into.
#include "base/os/win32/ime/ime.h"

#include <cstring>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/ime/imeint.h"
#include "base/os/win32/ime/imetest.h"
#include "base/os/win32/ime/imetsf.h"
#include "base/rtl/array.h"

namespace {

// The manager path's picture of the edit text with the composition spliced in. start to end is the
// half-open range a composition occupies or will next replace, and caret and the clause bounds
// count in the same text. ImeSetText and ImeSetSelection seed it, OnComposition rewrites it while
// messages are filtered, and ProduceComposition turns it into a record when they are translated.
struct ImeState {
    uint32_t reserved = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t caret = 0;
    uint32_t composing = 0;
    uint32_t interim = 0;
    uint32_t clauseCount = 0;
    TArray<wchar_t> text{256};
    ImeClause clauses[IME_CLAUSE_MAX] = {};
};

ImeState* s_state;
unsigned s_imeCurLang;
HWND s_window;
HIMC s_savedContext;
HIMC s_createdContext;
bool s_contextsMade;
// Remembered apart from the window's actual association, so that SwitchToManager can restore the
// right context after a spell with Text Services.
bool s_enabled;
bool s_tsfAvailable;
// Chooses the path nearly every entry point takes. It is only true while s_tsfAvailable is true,
// but the reverse does not hold: with an IMM layout the services are available and the manager
// does the work.
bool s_tsfActive;
bool s_immStarted;
HKL s_layout;
ImeCodePage s_codePage;
bool s_candidatesOpen;
DWORD s_langBarState;
bool s_langBarHidden;
unsigned s_listLayout;
unsigned s_listPaging = 1;

// Where the candidate list read from an input method may end.
const unsigned CAND_LIST_MAX_BYTES = 256 * 1024;
// The six 32-bit words of a CANDIDATELIST that come before its table of string offsets.
const unsigned CAND_LIST_HEADER_BYTES = 24;

const OsImeHooks s_hooks = {
    ImeFilterWindowMessage, ImeTranslateMessage, ImeOnSetFocus, ImeOnKillFocus, ImePeekMessage,
    ImeGetMessage,          ImeSetText,          ImeSetTextRect, ImeSetSelection,
};

// Input-method layouts carry all three top bits: 0xE0010411 passes, while a plain keyboard such as
// 0x04110411 gives 0 and fails.
bool IsImmLayout(HKL layout) {
    return (ImeLayoutBits(layout) & 0xE0000000) == 0xE0000000;
}

// The window's input context for the length of a scope.
class CContext {
public:
    // Get() may be null, either because the entry point did not load or because the window has no
    // context, so users test it before each use.
    explicit CContext(HWND window) : m_window(window) {
        const ImeImmApi& imm = ImeImm();
        m_himc = imm.getContext ? imm.getContext(window) : nullptr;
    }
    ~CContext() {
        const ImeImmApi& imm = ImeImm();
        if (m_himc && imm.releaseContext)
            imm.releaseContext(m_window, m_himc);
    }
    // A copy would release the same context a second time.
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;
    HIMC Get() const { return m_himc; }

private:
    HWND m_window;
    HIMC m_himc;
};

void Notify(HWND window, DWORD action, DWORD index, DWORD value) {
    CContext context(window);
    const ImeImmApi& imm = ImeImm();
    if (context.Get() && imm.notifyIME)
        imm.notifyIME(context.Get(), action, index, value);
}

// Can be called repeatedly: once loaded it returns at once, while a failed load leaves
// s_immStarted false so that a later call tries again. s_tsfAvailable must be settled first,
// because it decides whether the text services are turned off below.
void LoadImm() {
    if (s_immStarted || !ImeImmLoad())
        return;
    s_immStarted = true;
    if (s_tsfAvailable)
        return;
    const ImeImmApi& imm = ImeImm();
    // The argument -1 turns the text frame service off for all threads of the process, which is
    // wanted only when this layer does not use Text Services itself.
    if (imm.disableTextFrameService)
        imm.disableTextFrameService((DWORD)-1);
    if (imm.ctfHideToolbarWnd && imm.ctfRestoreToolbarWnd) {
        DWORD state = imm.ctfHideToolbarWnd();
        // Only a state with bit 0 set is kept for the focus handlers and the shutdown. Otherwise
        // the bar is put back at once and s_langBarHidden stays false, so later focus changes
        // leave it alone.
        if (state & 1) {
            s_langBarState = state;
            s_langBarHidden = true;
        } else {
            imm.ctfRestoreToolbarWnd(state);
        }
    }
}

// Clears s_immStarted too, so that SwitchToManager can load the manager again. Anything that still
// needs an entry point from ImeImm(), such as DropContexts, has to run before this.
void UnloadImm() {
    ImeReadingApiUnload();
    ImeIdentifyForget();
    ImeImmUnload();
    s_immStarted = false;
}

// Associating null returns the context the window had, which is kept for DropContexts. The window
// is then without a context, so input methods stay off until ImeEnable or SwitchToManager
// associates the created one. The s_contextsMade test keeps a second call from overwriting the
// saved context with null.
void MakeContexts(HWND window) {
    const ImeImmApi& imm = ImeImm();
    if (s_contextsMade || !window)
        return;
    s_contextsMade = true;
    s_savedContext = imm.associateContext ? imm.associateContext(window, nullptr) : nullptr;
    s_createdContext = imm.createContext ? imm.createContext() : nullptr;
}

void DropContexts() {
    if (!s_contextsMade)
        return;
    const ImeImmApi& imm = ImeImm();
    // The old context goes back to the window before the created one is destroyed, so the window
    // is never left holding a destroyed context.
    if (s_window && imm.associateContext)
        imm.associateContext(s_window, s_savedContext);
    if (s_createdContext && imm.destroyContext)
        imm.destroyContext(s_createdContext);
    s_savedContext = s_createdContext = nullptr;
    s_contextsMade = false;
}

void SetCodePage(unsigned langId) {
    char number[16] = {};
    unsigned codePage = 0;
    if (GetLocaleInfoA(MAKELCID(langId, SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE, number, sizeof(number)))
        codePage = (unsigned)atoi(number);
    // The same code page means the same lead-byte table, so the 256 system queries are skipped.
    // Code page 0 stands for a failed lookup and marks no byte as a lead byte.
    if (codePage == s_codePage.codePage)
        return;
    s_codePage.codePage = codePage;
    for (unsigned b = 0; b < 256; ++b)
        s_codePage.lead[b] = codePage && IsDBCSLeadByteEx(codePage, (BYTE)b);
}

// Non-zero when the current layout's input method is recognised. LanguageChange, FilterNotify and
// ImeIsImeChar read ident.imeId without a non-zero result, so ImeIdentify has to set that field
// either way. s_layout must already be the layout in question.
int Identify(ImeIdent* ident) {
    return ImeIdentify(s_layout, ident);
}

// --- text of the focused edit control with the composition inside it

unsigned TextLength() {
    // The count includes the terminator, which InitState and ImeSetText append and
    // ReplaceComposition moves along with the tail. Without it an empty array would wrap to a huge
    // length.
    return s_state->text.Count() - 1;
}

// Replaces start to end by count characters and keeps the tail with its terminator. With "abcde",
// start 1, end 3 and four new characters, the count goes from 6 to 8 and the three units from
// index 3 move to index 5. Only start is updated, to its clamped value; the caller sets end.
void ReplaceComposition(const wchar_t chars[], unsigned count) {
    ImeState& st = *s_state;
    unsigned length = TextLength();
    // The range comes from the edit control and may be stale after ImeSetText shortened the text,
    // so it is clamped: start to the length, end to between start and the length.
    unsigned start = st.start < length ? st.start : length;
    unsigned end = st.end < start ? start : (st.end < length ? st.end : length);
    unsigned oldCount = st.text.Count();
    unsigned newCount = oldCount - (end - start) + count;
    // Growing comes before the move to make room for the tail, and the pointer is taken afterwards
    // in case the storage moved. Shrinking waits until after the move, or the tail would be cut
    // off before it was copied.
    if (newCount > oldCount)
        st.text.SetCount(newCount);
    wchar_t* text = st.text.Ptr();
    memmove(text + start + count, text + end, (oldCount - end) * sizeof(wchar_t));
    memcpy(text + start, chars, count * sizeof(wchar_t));
    if (newCount < oldCount)
        st.text.SetCount(newCount);
    st.start = start;
}

// A composition, result or attribute string as the input method gives it:
// characters, and per character its position in the input method's units.
struct CompString {
    wchar_t text[IME_STRING_MAX + 1];
    unsigned offsets[IME_STRING_MAX + 1];
    unsigned chars;
    unsigned units;  // in the input method's units (bytes when narrow)
};

// Asks for the size first, then reads at most capacity bytes. Errors become 0 and the result never
// exceeds the bytes requested, so callers may cast it to unsigned and use it as a length.
LONG ReadRaw(HIMC himc, DWORD index, void* buffer, unsigned capacity) {
    const ImeImmApi& imm = ImeImm();
    if (!imm.getCompositionString)
        return 0;
    LONG bytes = imm.getCompositionString(himc, index, nullptr, 0);
    if (bytes <= 0)
        return 0;
    if ((unsigned)bytes > capacity)
        bytes = (LONG)capacity;
    LONG got = imm.getCompositionString(himc, index, buffer, (DWORD)bytes);
    return got < 0 ? 0 : (got > bytes ? bytes : got);
}

void ReadString(HIMC himc, DWORD index, CompString* s) {
    if (ImeImm().narrow) {
        char bytes[IME_STRING_MAX * 2];
        LONG got = ReadRaw(himc, index, bytes, sizeof(bytes));
        s->chars = ImeAnsiToWide(s_codePage, bytes, (unsigned)got, s->text, IME_STRING_MAX, s->offsets);
        s->units = s->chars ? (unsigned)got : 0;
    } else {
        LONG got = ReadRaw(himc, index, s->text, IME_STRING_MAX * sizeof(wchar_t));
        s->chars = (unsigned)got / sizeof(wchar_t);
        for (unsigned i = 0; i < s->chars; ++i)
            s->offsets[i] = i;
        s->units = s->chars;
    }
    // An entry past the last character holds the full length, so offsets[CharAt(...)] is defined
    // even when CharAt returns the character count.
    s->offsets[s->chars] = s->units;
    s->text[s->chars] = 0;
}

// Character index of a position in the input method's units.
unsigned CharAt(const CompString& s, unsigned position) {
    for (unsigned i = 0; i < s.chars; ++i) {
        if (s.offsets[i] >= position)
            return i;
    }
    return s.chars;
}

// Runs after ReplaceComposition, because the clause bounds are shifted by the clamped st.start.
// The method supplies boundaries, so n + 1 offsets make n clauses: with wide offsets 0, 2, 5 and a
// start of 10 the clauses are 10 to 12 and 12 to 15. Offsets at or past the end, or running
// backwards, end the list early.
void GetClauses(HIMC himc, const CompString& comp) {
    ImeState& st = *s_state;
    st.clauseCount = 0;
    uint8_t attrs[IME_STRING_MAX * 2] = {};
    LONG attrBytes = ReadRaw(himc, GCS_COMPATTR, attrs, sizeof(attrs));
    uint32_t offsets[IME_CLAUSE_MAX + 1];
    LONG offsetBytes = ReadRaw(himc, GCS_COMPCLAUSE, offsets, sizeof(offsets));
    unsigned offsetCount = (unsigned)offsetBytes / 4;
    for (unsigned i = 0; i + 1 < offsetCount && st.clauseCount < IME_CLAUSE_MAX; ++i) {
        if (offsets[i] >= comp.units)
            break;
        unsigned from = CharAt(comp, offsets[i]);
        unsigned to = CharAt(comp, offsets[i + 1]);
        if (to < from)
            break;
        unsigned attrIndex = comp.offsets[from];
        ImeClause& clause = st.clauses[st.clauseCount++];
        clause.start = from + st.start;
        clause.end = to + st.start;
        // The attribute of a clause is that of its first character; 6 is used when the attribute
        // string does not reach that far.
        clause.attribute = attrIndex < (unsigned)attrBytes ? ImeClauseAttribute(attrs[attrIndex]) : 6;
    }
}

void OnComposition(OsWndMsg* msg) {
    CContext context(msg->hwnd);
    HIMC himc = context.Get();
    if (!himc)
        return;
    ImeState& st = *s_state;
    static CompString s_comp;  // game thread only; too large for the stack of every message
    // One message can carry both a result and a new composition, and the result must go first.
    // From empty text, result "ab" leaves start and end at 2; composition "c" is then inserted
    // there and occupies 2 to 3 instead of overwriting the result.
    if (msg->lParam & GCS_RESULTSTR) {
        ReadString(himc, GCS_RESULTSTR, &s_comp);
        ReplaceComposition(s_comp.text, s_comp.chars);
        st.start = st.end = st.start + s_comp.chars;
        st.composing = 0;
    }
    if (!(msg->lParam & GCS_COMPSTR))
        return;
    ImeIdent ident;
    // For Traditional Chinese with an unrecognised input method the string is shown as a reading
    // and not spliced into the text. It is posted as a record of its own, which Translate later
    // turns into OS_MSG_IME_READING.
    if (s_imeCurLang == IME_LANG_CHT && !Identify(&ident)) {
        ReadString(himc, GCS_COMPSTR, &s_comp);
        ImePostRecord(msg->hwnd, OS_WM_IME_READING_TEXT, ImeBuildReadingBlock(1, s_comp.text, s_comp.chars, -1));
        return;
    }
    ReadString(himc, GCS_COMPSTR, &s_comp);
    LONG cursor = ImeImm().getCompositionString ? ImeImm().getCompositionString(himc, GCS_CURSORPOS, nullptr, 0) : 0;
    // The cursor arrives in the input method's units, bytes when narrow, and has to be mapped
    // before it can be added to st.start. A negative value, an error, counts as the beginning.
    unsigned cursorChar = cursor < 0 ? 0 : CharAt(s_comp, (unsigned)cursor);
    ReplaceComposition(s_comp.text, s_comp.chars);
    st.caret = st.start + cursorChar;
    st.end = st.start + s_comp.chars;
    st.interim = s_imeCurLang == IME_LANG_KOREAN;
    st.composing = 1;
    if (s_imeCurLang == IME_LANG_JAPANESE)
        GetClauses(himc, s_comp);
    else
        st.clauseCount = 0;
}

// --- candidate lists

// Text of candidate `index` of a list of `size` bytes, bounded by the list.
unsigned CandidateText(const uint8_t* list, unsigned size, unsigned index, wchar_t dest[IME_STRING_MAX + 1]) {
    uint32_t offset;
    memcpy(&offset, list + CAND_LIST_HEADER_BYTES + index * 4, 4);
    unsigned chars = 0;
    if (offset >= size) {
        // an offset outside the list: an empty candidate
    } else if (ImeImm().narrow) {
        unsigned bytes = 0;
        while (offset + bytes < size && list[offset + bytes])
            ++bytes;
        chars = ImeAnsiToWide(s_codePage, (const char*)list + offset, bytes, dest, IME_STRING_MAX, nullptr);
    } else {
        unsigned units = (size - offset) / 2;
        const uint8_t* src = list + offset;
        for (; chars < units && chars < IME_STRING_MAX; ++chars) {
            wchar_t ch;
            memcpy(&ch, src + chars * 2, 2);
            if (!ch)
                break;
            dest[chars] = ch;
        }
    }
    dest[chars] = 0;
    return chars;
}

uint32_t ListWord(const uint8_t* list, unsigned offset) {
    uint32_t value;
    memcpy(&value, list + offset, 4);
    return value;
}

// Picks the page to show and packs it into a block. The list is the input method's data, so count,
// page start, page size and each string offset are bounded before use. Returns null when even the
// fixed words are incomplete.
void* CandidatesFromList(const uint8_t* list, unsigned size) {
    if (size < CAND_LIST_HEADER_BYTES)
        return nullptr;
    unsigned count = ListWord(list, 8);
    unsigned selection = ListWord(list, 12);
    unsigned pageStart = ListWord(list, 16);
    unsigned pageSize = ListWord(list, 20);
    // A count larger than the offset table has room for is cut: a list of 64 bytes holds at most
    // (64 - 24) / 4 = 10 candidates.
    if (count > (size - CAND_LIST_HEADER_BYTES) / 4)
        count = (size - CAND_LIST_HEADER_BYTES) / 4;
    if (pageSize > IME_CAND_PAGE_MAX)
        pageSize = IME_CAND_PAGE_MAX;
    // Zero must be replaced before the division below.
    if (!pageSize)
        pageSize = IME_CAND_PAGE_MAX;
    unsigned first = pageStart < count ? pageStart : (count ? count - 1 : 0);
    // For Japanese the page follows the selection, not the reported page start: selection 13 with
    // a page size of 9 gives first = 9.
    if (s_imeCurLang == IME_LANG_JAPANESE && selection != pageStart && selection < count)
        first = selection / pageSize * pageSize;
    ImeIdent ident;
    int recognised = s_imeCurLang == IME_LANG_CHS || s_imeCurLang == IME_LANG_CHT ? Identify(&ident) : 0;
    unsigned end = first + pageSize < count ? first + pageSize : count;
    static wchar_t s_texts[IME_CAND_PAGE_MAX][IME_STRING_MAX + 1];
    // Here pages are cut by text length, at most 9 characters unless a single candidate is longer,
    // and the page containing the selection is sought. With lengths 4, 4, 3, 2 from index 0, the
    // sum reaches 11 at index 2. Selection 1 ends the page there, giving 0 and 1; selection 2
    // restarts it there with sum 3, giving 2 and 3.
    if (s_imeCurLang == IME_LANG_CHS && (recognised || ImeLayoutImeId(s_layout) == 4)) {
        wchar_t scratch[IME_STRING_MAX + 1];
        unsigned pageFirst = first, sum = 0;
        end = count;
        for (unsigned i = first; i < count; ++i) {
            unsigned length = CandidateText(list, size, i, scratch);
            sum += length;
            if (sum > 9) {
                if (selection < i) {
                    end = i;
                    break;
                }
                pageFirst = i;
                sum = length;
            }
        }
        first = pageFirst;
    }
    ImeCandString strings[IME_CAND_PAGE_MAX];
    unsigned n = 0;
    for (unsigned i = first; i < end && n < IME_CAND_PAGE_MAX; ++i, ++n) {
        unsigned chars = CandidateText(list, size, i, s_texts[n]);
        strings[n] = {s_texts[n], chars};
    }
    ImeCandHeader header;
    header.listLayout = s_listLayout;
    header.total = count;
    header.listPaging = s_listPaging;
    // -1 tells the receiver that nothing is highlighted, for Korean and for Chinese input methods
    // that Identify does not know.
    bool noSelection = s_imeCurLang == IME_LANG_KOREAN ||
                       ((s_imeCurLang == IME_LANG_CHS || s_imeCurLang == IME_LANG_CHT) && !recognised);
    header.selected = noSelection ? -1 : (int32_t)selection;
    header.first = first;
    header.pageSize = pageSize;
    return ImeBuildCandidateBlock(header, strings, n);
}

// Attaches the current page of list 0 to the message as its data block. On any failure the message
// keeps the data it had and false is returned.
bool GetCandidates(OsWndMsg* msg) {
    const ImeImmApi& imm = ImeImm();
    CContext context(msg->hwnd);
    if (!context.Get() || !imm.getCandidateList)
        return false;
    DWORD size = imm.getCandidateList(context.Get(), 0, nullptr, 0);
    if (size < CAND_LIST_HEADER_BYTES || size > CAND_LIST_MAX_BYTES)
        return false;
    uint8_t* list = (uint8_t*)ALLOCZERO(size);
    DWORD got = imm.getCandidateList(context.Get(), 0, (LPCANDIDATELIST)list, size);
    // The second call may report another size than the first; the smaller of the two is used, so
    // parsing stays inside the allocation.
    void* block = got ? CandidatesFromList(list, got < size ? got : size) : nullptr;
    FREE(list);
    if (!block)
        return false;
    // A message owns at most one block, so the earlier one is freed before it is replaced.
    if (msg->data)
        FREE(msg->data);
    msg->data = block;
    return true;
}

// --- status

unsigned ChtIndicator(unsigned imeId) {
    if (imeId >= 1 && imeId <= 9)
        return imeId;
    return imeId == 31 ? 10 : imeId == 32 ? 11 : 0;
}

unsigned ChsIndicator(unsigned imeId) {
    switch (imeId) {
        case 1: case 2: case 3: case 4: case 5: return imeId;
        case 14: return 6;
        case 16: return 4;
        case 33: return 7;
        case 34: return 8;
        default: return 0;
    }
}

// s_layout and s_imeCurLang are set first because Identify and the switch work from them. Paging
// is reset to 1 each time, so the 0 chosen for one layout does not carry over to the next.
void ChangeLayout(HKL layout) {
    s_layout = layout;
    unsigned langId = ImeLayoutLanguage(layout);
    s_imeCurLang = ImeLangFromLangId(langId);
    s_listPaging = 1;
    ImeIdent ident;
    switch (s_imeCurLang) {
        case IME_LANG_CHT:
            s_listLayout = 1;
            if (ImeLayoutImeId(layout) == 6)
                s_listPaging = 0;
            break;
        case IME_LANG_CHS:
            s_listLayout = Identify(&ident) ? 0 : 1;
            break;
        case IME_LANG_JAPANESE: s_listLayout = 1; break;
        case IME_LANG_KOREAN: s_listLayout = 0; break;
        // Other Chinese sublanguages get list layout 1; for the remaining languages the value from
        // the previous layout stays.
        default:
            if ((langId & 0x3FF) == LANG_CHINESE)
                s_listLayout = 1;
            break;
    }
    SetCodePage(langId);
}

// Brings the layout state up to date and fills a status record. Without an input context it
// produces nothing and leaves s_layout as it was, so a later call still sees the change.
int LanguageChange(HWND window, HKL layout, OsMsg* osMsg) {
    const ImeImmApi& imm = ImeImm();
    CContext context(window);
    if (!context.Get())
        return 0;
    BOOL open = imm.getOpenStatus ? imm.getOpenStatus(context.Get()) : FALSE;
    DWORD conversion = 0, sentence = 0;
    if (imm.getConversionStatus)
        imm.getConversionStatus(context.Get(), &conversion, &sentence);
    if (layout != s_layout)
        ChangeLayout(layout);
    bool native = (conversion & IME_CMODE_NATIVE) != 0;
    // A Chinese or Korean input method that is open but in alphanumeric mode is reported as
    // closed.
    if (!native && s_imeCurLang != IME_LANG_NONE && s_imeCurLang != IME_LANG_JAPANESE)
        open = FALSE;
    unsigned value = 0;
    if (open) {
        unsigned indicator = 0;
        ImeIdent ident;
        if (s_imeCurLang == IME_LANG_CHT) {
            indicator = ChtIndicator(ImeLayoutImeId(s_layout));
        } else if (s_imeCurLang == IME_LANG_CHS) {
            Identify(&ident);
            indicator = ChsIndicator(ident.imeId);
        }
        // Bit 0 says open and the indicator starts at bit 16: Traditional Chinese id 31 has
        // indicator 10, which gives 0xA0001. A closed input method is plain 0.
        value = 1 | (indicator << 16);
    }
    osMsg->x = 0;
    osMsg->value = value;
    osMsg->flags = s_imeCurLang;
    osMsg->kind = OS_MSG_IME_STATUS;
    return 1;
}

// --- the manager's messages

int ProduceBlock(const OsWndMsg* msg, OsMsg* osMsg, unsigned kind) {
    if (!msg->data)
        return 0;
    osMsg->kind = kind;
    osMsg->data = msg->data;
    return 1;
}

int ProduceValue(OsMsg* osMsg, unsigned kind) {
    osMsg->kind = kind;
    osMsg->value = 0;
    osMsg->flags = 0;
    return 1;
}

int ProduceComposition(OsMsg* osMsg) {
    const ImeState& st = *s_state;
    ImeCompHeader header = {st.start, st.end, st.caret, st.composing, st.interim};
    osMsg->kind = OS_MSG_IME_COMPOSITION;
    osMsg->data = ImeBuildCompositionBlock(header, st.text.Ptr(), st.text.Count(), st.clauses, st.clauseCount);
    return 1;
}

// The contexts are returned while the manager's entry points are still loaded; unloading first
// would leave DropContexts without them.
void SwitchToTsf() {
    DropContexts();
    UnloadImm();
    s_tsfActive = true;
    TsfSetFocus();
}

void SwitchToManager(HWND window) {
    s_tsfActive = false;
    LoadImm();
    MakeContexts(window);
    // MakeContexts leaves the window without a context the first time and does nothing later, so
    // the association is set here from s_enabled in both cases.
    const ImeImmApi& imm = ImeImm();
    if (imm.associateContext && window)
        imm.associateContext(window, s_enabled ? s_createdContext : nullptr);
}

int TranslateNotify(const OsWndMsg* msg, OsMsg* osMsg) {
    switch (msg->wParam) {
        case IMN_CHANGECANDIDATE: return ProduceBlock(msg, osMsg, OS_MSG_IME_CAND_OPEN);
        case IMN_OPENCANDIDATE: return ProduceBlock(msg, osMsg, OS_MSG_IME_CAND_CHANGE);
        case IMN_CLOSECANDIDATE: return ProduceValue(osMsg, OS_MSG_IME_CAND_CLOSE);
        case IMN_SETCONVERSIONMODE:
        case IMN_SETOPENSTATUS: return LanguageChange(msg->hwnd, s_layout, osMsg);
        case IMN_PRIVATE: return ProduceBlock(msg, osMsg, OS_MSG_IME_READING);
        default: return 0;
    }
}

int Translate(const OsWndMsg* msg, OsMsg* osMsg) {
    // With Text Services available, each layout change also decides which path is in charge. After
    // a switch to the manager the message goes on to the switch below, so the new language is
    // still reported.
    if (msg->message == WM_INPUTLANGCHANGE && s_tsfAvailable) {
        if (!IsImmLayout((HKL)msg->lParam)) {
            SwitchToTsf();
            return 0;
        }
        SwitchToManager(msg->hwnd);
    }
    if (s_tsfActive || !s_state)
        return 0;
    switch (msg->message) {
        case WM_INPUTLANGCHANGE: {
            HKL layout = (HKL)msg->lParam;
            // The reading functions and the identification belong to the old layout. Both are
            // renewed before LanguageChange, which identifies the input method again.
            ImeReadingApiLoad(layout);
            ImeIdentifyForget();
            CContext context(msg->hwnd);
            if (context.Get() && ImeReading().showReadingWindow)
                ImeReading().showReadingWindow(context.Get(), FALSE);
            return LanguageChange(msg->hwnd, layout, osMsg);
        }
        case WM_IME_ENDCOMPOSITION: {
            ImeState& st = *s_state;
            // An empty range at the old end keeps the text in place and makes a following
            // composition insert after it instead of replacing it.
            st.start = st.end;
            st.caret = st.composing = st.interim = st.clauseCount = 0;
            return ProduceComposition(osMsg);
        }
        case WM_IME_COMPOSITION: return ProduceComposition(osMsg);
        case WM_IME_SETCONTEXT:
            return msg->wParam ? LanguageChange(msg->hwnd, ImeSys().getKeyboardLayout(), osMsg) : 0;
        case WM_IME_NOTIFY: return TranslateNotify(msg, osMsg);
        case OS_WM_IME_READING_TEXT: return ProduceBlock(msg, osMsg, OS_MSG_IME_READING);
        default: return 0;
    }
}

bool IsPopup(HWND window) {
    return (GetWindowLongW(window, GWL_STYLE) & WS_POPUP) != 0;
}

// Fetches the reading string for the private notification; handled for the
// notifications the known input methods use for it.
int PrivateNotify(OsWndMsg* msg) {
    ImeIdent ident;
    if (!Identify(&ident))
        return 0;
    // No reading is fetched while a candidate list is open.
    if (!s_candidatesOpen) {
        CContext context(msg->hwnd);
        void* block = context.Get() ? ImeReadReadingString(context.Get(), s_layout, ident, s_codePage) : nullptr;
        if (block) {
            if (msg->data)
                FREE(msg->data);
            msg->data = block;
        }
    }
    // The answer depends only on the identified input method and lParam, not on whether a reading
    // was found.
    unsigned l = (unsigned)msg->lParam;
    switch (ident.id) {
        case 0x04010804: case 0x04020804: case 0x04020404: case 0x04030404: case 0x04040404:
            return l == 1 || l == 2;
        case 0x05000404: case 0x05010404: case 0x05020404: case 0x05030804: case 0x06000404: case 0x06000804:
            return l == 16 || l == 17 || l == 26 || l == 27 || l == 28;
        default: return 0;
    }
}

// Non-zero means handled. Only candidate list 0 is dealt with: lParam has one bit per list, so the
// value 1 is that list alone, and it is the one GetCandidates reads.
int FilterNotify(OsWndMsg* msg) {
    switch (msg->wParam) {
        case IMN_CLOSESTATUSWINDOW:
        case IMN_OPENSTATUSWINDOW:
        case IMN_SETCONVERSIONMODE:
        case IMN_SETOPENSTATUS:
            return IsPopup(msg->hwnd);
        case IMN_CHANGECANDIDATE:
        case IMN_OPENCANDIDATE:
            if (msg->lParam != 1)
                return 0;
            s_candidatesOpen = true;
            return GetCandidates(msg);
        case IMN_CLOSECANDIDATE: {
            if (msg->lParam != 1)
                return 0;
            s_candidatesOpen = false;
            ImeIdent ident;
            // Identify is called here only to fill ident. The answer is 0 just for Simplified
            // Chinese with id 16, and 1 otherwise.
            return !(s_imeCurLang == IME_LANG_CHS && (Identify(&ident), ident.imeId == 16));
        }
        case IMN_PRIVATE: return PrivateNotify(msg);
        default: return 1;
    }
}

}  // namespace

// --- shared with the Text Services client

unsigned ImeLangFromLangId(unsigned langId) {
    // The low 10 bits are the primary language and the rest the sublanguage: 0x0404 is Chinese
    // with 1, traditional, and 0x0804 with 2, simplified. 0x0C04 has sublanguage 3 and gives
    // IME_LANG_NONE, so langId must not carry bits above the low 16.
    switch (langId & 0x3FF) {
        case LANG_CHINESE:
            switch (langId >> 10) {
                case SUBLANG_CHINESE_TRADITIONAL: return IME_LANG_CHT;
                case SUBLANG_CHINESE_SIMPLIFIED: return IME_LANG_CHS;
                default: return IME_LANG_NONE;
            }
        case LANG_JAPANESE: return IME_LANG_JAPANESE;
        case LANG_KOREAN: return IME_LANG_KOREAN;
        default: return IME_LANG_NONE;
    }
}

void ImeSetCurLang(unsigned lang) {
    s_imeCurLang = lang;
}

unsigned ImeGetCurLang() {
    return s_imeCurLang;
}

unsigned ImeGetListPaging() {
    return s_listPaging;
}

void ImeSetListPaging(unsigned listPaging) {
    s_listPaging = listPaging;
}

bool ImeTsfIsActive() {
    return s_tsfActive;
}

// data must come from the allocator that FREE belongs to, because ImeTranslateMessage frees a
// block that no record takes over.
void ImePostRecord(HWND window, unsigned message, void* data) {
    OsWndMsg record = {window, message, 0, 0, data};
    OsInputPost(&record);
}

// --- life cycle

static void InitState() {
    void* memory = ALLOCZERO(sizeof(ImeState));
    s_state = new (memory) ImeState;
    s_state->text.Add(0);
    OsInputSetImeHooks(&s_hooks);
}

void ImeInit() {
    ASSERT(!s_state);
    HKL layout = ImeSys().getKeyboardLayout();
    if (ImeSys().ntMajor() >= 6)
        s_tsfAvailable = TsfInit() != 0;
    // Below 0x20000000 the three top bits are clear, so the layout is no IMM input method and Text
    // Services take over from the start. s_layout is not set here; the first language or context
    // message finds it different and runs ChangeLayout.
    s_tsfActive = s_tsfAvailable && ImeLayoutBits(layout) < 0x20000000;
    if (!s_tsfActive) {
        LoadImm();
        ImeReadingApiLoad(layout);
    }
    InitState();
}

// Starts the manager path whatever the system offers, without touching Text Services.
void ImeTestInitManager() {
    ASSERT(!s_state);
    s_tsfAvailable = s_tsfActive = false;
    LoadImm();
    InitState();
}

// Comes after ImeInit, which decides the two flags. Both branches can run: Text Services learn the
// window even while the manager is active, so that a later layout change can switch to them.
void ImeAttachWindow(HWND window) {
    s_window = window;
    if (s_tsfAvailable)
        TsfAttach(window);
    if (!s_tsfActive)
        MakeContexts(window);
}

// The order matters: DropContexts needs s_window and the manager's entry points, and so does
// restoring the language bar, so UnloadImm and the clearing of s_window follow them. The rest
// returns the statics to their initial values, so ImeInit can run again.
void ImeShutdown() {
    OsInputSetImeHooks(nullptr);
    DropContexts();
    if (s_tsfAvailable)
        TsfShutdown();
    if (s_state) {
        s_state->~ImeState();
        FREE(s_state);
        s_state = nullptr;
    }
    const ImeImmApi& imm = ImeImm();
    if (s_langBarHidden && imm.ctfRestoreToolbarWnd)
        imm.ctfRestoreToolbarWnd(s_langBarState);
    s_langBarHidden = false;
    UnloadImm();
    s_window = nullptr;
    s_enabled = s_tsfAvailable = s_tsfActive = s_candidatesOpen = false;
    s_layout = nullptr;
    s_imeCurLang = IME_LANG_NONE;
    s_listLayout = 0;
    s_listPaging = 1;
    s_codePage = ImeCodePage{};
}

void ImeEnable(HWND window) {
    s_enabled = true;
    if (s_tsfActive) {
        TsfEnable();
    } else if (ImeImm().associateContext) {
        ImeImm().associateContext(window, s_createdContext);
    }
}

void ImeDisable(HWND window) {
    s_enabled = false;
    if (s_tsfActive) {
        TsfDisable();
    } else if (ImeImm().associateContext) {
        ImeImm().associateContext(window, nullptr);
    }
}

void ImeCloseCandidates(HWND window, unsigned listIndex) {
    if (s_tsfActive)
        TsfCloseCandidates();
    else
        Notify(window, NI_CLOSECANDIDATE, listIndex, 0);
}

void ImeSelectCandidate(HWND window, unsigned listIndex, unsigned candidate) {
    if (s_tsfActive)
        TsfSelectCandidate(candidate);
    else
        Notify(window, NI_SELECTCANDIDATESTR, listIndex, candidate);
}

// The manager is told twice: first which candidate is selected, then that the page starts at it.
// Text Services have no counterpart here, so the call does nothing on that path.
void ImeSelectCandidatePage(HWND window, unsigned listIndex, unsigned candidate) {
    if (s_tsfActive)
        return;
    Notify(window, NI_SELECTCANDIDATESTR, listIndex, candidate);
    Notify(window, NI_SETCANDIDATE_PAGESTART, listIndex, candidate);
}

// Cancelling and completing differ only in the manager; with Text Services both end the
// composition through the same call.
void ImeCancelComposition(HWND window) {
    if (s_tsfActive)
        TsfEndComposition();
    else
        Notify(window, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
}

void ImeCompleteComposition(HWND window) {
    if (s_tsfActive)
        TsfEndComposition();
    else
        Notify(window, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
}

void ImeExecuteCommand(HWND window, unsigned command, unsigned listIndex, unsigned candidate) {
    switch (command) {
        case IME_CMD_DISABLE: ImeDisable(window); break;
        case IME_CMD_ENABLE: ImeEnable(window); break;
        case IME_CMD_CLOSE_CANDIDATES: ImeCloseCandidates(window, listIndex); break;
        case IME_CMD_SELECT_CANDIDATE: ImeSelectCandidate(window, listIndex, candidate); break;
        case IME_CMD_SELECT_CANDIDATE_PAGE: ImeSelectCandidatePage(window, listIndex, candidate); break;
        case IME_CMD_CANCEL_COMPOSITION: ImeCancelComposition(window); break;
        case IME_CMD_COMPLETE_COMPOSITION: ImeCompleteComposition(window); break;
        default: ASSERT_SWITCH_UNREACHED(command);
    }
}

// Replaces the text that compositions are spliced into. The selection is left as it is until
// ImeSetSelection, and ReplaceComposition clamps it if it no longer fits.
void ImeSetText(const wchar_t text[], unsigned count) {
    ASSERT(text || !count);
    if (s_tsfActive) {
        TsfSetText(text, count);
        return;
    }
    if (!s_state)
        return;
    unsigned length = count ? count - 1 : 0;  // the last unit is the terminator
    s_state->text.Assign(text, length);
    s_state->text.Add(0);
}

void ImeSetTextRect(int left, int top, int right, int bottom) {
    // Passed on whenever the services are available, not just active, so they know the rectangle
    // when a layout change switches to them.
    if (s_tsfAvailable)
        TsfSetTextRect(left, top, right, bottom);
}

// On the manager path the selection is also the range the next composition replaces.
void ImeSetSelection(unsigned caret, unsigned selStart, unsigned selEnd) {
    if (s_tsfActive) {
        TsfSetSelection(caret, selStart, selEnd);
        return;
    }
    if (!s_state)
        return;
    s_state->caret = caret;
    s_state->start = selStart;
    s_state->end = selEnd;
}

void ImeNextPage() {
    OsInputImeNextPage();
}

void ImePrevPage() {
    OsInputImePrevPage();
}

// --- queue hooks

static int ImeIsImeChar(HWND window, wchar_t ch);

// Runs before translation and does the work that needs the input context: it updates s_state or
// attaches a block to msg, which ImeTranslateMessage later turns into a record.
int ImeFilterWindowMessage(OsWndMsg* msg) {
    ASSERT(msg);
    if (s_tsfActive || !s_state)
        return 0;
    switch (msg->message) {
        case WM_CHAR:
            // The character is reported additionally as an OS_WM_IME_CHAR record; the WM_CHAR
            // itself still goes its normal way because the result is 0.
            if (s_imeCurLang == IME_LANG_CHS && ImeIsImeChar(msg->hwnd, (wchar_t)msg->wParam)) {
                OsWndMsg record = {msg->hwnd, OS_WM_IME_CHAR, msg->wParam, msg->lParam, nullptr};
                OsInputPost(&record);
            }
            return 0;
        case WM_INPUTLANGCHANGE:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
            return 1;
        case WM_IME_COMPOSITION:
            OnComposition(msg);
            return 1;
        case WM_IME_SETCONTEXT: return IsPopup(msg->hwnd);
        case WM_IME_NOTIFY: return FilterNotify(msg);
        default: return 0;
    }
}

int ImeTranslateMessage(const OsWndMsg* msg, OsMsg* osMsg) {
    ASSERT(msg && osMsg);
    int produced = Translate(msg, osMsg);
    // A block nobody takes would have no owner to free it.
    if (!produced && msg->data)
        FREE(msg->data);
    return produced;
}

// Tells whether a Simplified Chinese input method that Identify does not recognise is taking this
// character. Checks that need only the keyboard come first; the input context is fetched only when
// they do not settle it.
static int ImeIsImeChar(HWND window, wchar_t ch) {
    (void)window;
    if (s_imeCurLang != IME_LANG_CHS || !(ImeLayoutBits(s_layout) & 0xE0000000))
        return 0;
    ImeIdent ident;
    if (Identify(&ident))
        return 0;
    const ImeSysApi& sys = ImeSys();
    unsigned imeId = ident.imeId ? ident.imeId : ImeLayoutImeId(s_layout);
    if (imeId == 33 || imeId == 34 || sys.getKeyState(VK_SHIFT) < 0)
        return 0;
    if (imeId == 4 || imeId == 5) {
        // Adding 64 turns the characters * to / into the virtual keys of the numeric pad: '*' is
        // 0x2A and VK_MULTIPLY is 0x6A. If that key is down, the character came from the pad and
        // is not the input method's. Below, digits work the same way with 48: '0' is 0x30 and
        // VK_NUMPAD0 is 0x60.
        if (ch >= L'*' && ch <= L'/' && sys.getKeyState(ch + 64) < 0)
            return 0;
        if (imeId == 5 && ch >= L'0' && ch <= L'9' && sys.getKeyState(ch + 48) < 0)
            return 0;
        // The low bit of the key state is the toggle, so Caps Lock being on settles the answer
        // without asking the context.
        if (imeId == 4 && (sys.getKeyState(VK_CAPITAL) & 1))
            return 1;
    }
    const ImeImmApi& imm = ImeImm();
    CContext context(window);
    if (!context.Get() || !imm.getOpenStatus || !imm.getConversionStatus)
        return 0;
    DWORD conversion = 0, sentence = 0;
    imm.getConversionStatus(context.Get(), &conversion, &sentence);
    return imm.getOpenStatus(context.Get()) && conversion != 0x500;
}

int ImePeekMessage(MSG* msg) {
    if (s_tsfActive)
        return TsfPeekMessage(msg);
    return PeekMessageW(msg, nullptr, 0, 0, PM_NOREMOVE);
}

int ImeGetMessage(MSG* msg, int* heldBack) {
    ASSERT(msg && heldBack);
    *heldBack = 0;
    if (s_tsfActive) {
        int result = TsfGetMessage(msg);
        // Only a positive result brings an ordinary message; 0 means WM_QUIT and a negative one an
        // error, so keys are not examined then.
        if (result > 0 && msg->message == WM_KEYDOWN)
            *heldBack = TsfTestKeyDown(msg->wParam, msg->lParam);
        else if (result > 0 && msg->message == WM_KEYUP)
            *heldBack = TsfTestKeyUp(msg->wParam, msg->lParam);
        return result;
    }
    int result = GetMessageW(msg, nullptr, 0, 0);
    // The input method has replaced the key by VK_PROCESSKEY. The real key can be asked for only
    // until the message is translated, so it is fetched here to see whether it is one of the hot
    // keys.
    if (result > 0 && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
        msg->wParam == VK_PROCESSKEY && ImeImm().getVirtualKey) {
        unsigned vKey = ImeImm().getVirtualKey(msg->hwnd);
        const ImeSysApi& sys = ImeSys();
        *heldBack = OsInputIsImeHotKey(vKey, sys.getKeyState(VK_CONTROL) < 0, sys.getKeyState(VK_SHIFT) < 0);
    }
    return result;
}

void ImeOnSetFocus(HWND window) {
    (void)window;
    if (s_tsfActive) {
        TsfSetFocus();
        return;
    }
    const ImeImmApi& imm = ImeImm();
    // s_langBarHidden is not cleared on losing focus: it means that this layer manages the bar,
    // which is hidden again with each focus and restored with s_langBarState when focus goes.
    if (s_langBarHidden && imm.ctfHideToolbarWnd)
        imm.ctfHideToolbarWnd();
}

void ImeOnKillFocus(HWND window) {
    (void)window;
    if (s_tsfActive) {
        TsfSetFocus();
        return;
    }
    const ImeImmApi& imm = ImeImm();
    if (s_langBarHidden && imm.ctfRestoreToolbarWnd)
        imm.ctfRestoreToolbarWnd(s_langBarState);
}

// Fills words in the order start, end, caret, composing, interim, clause count; needs ImeInit or
// ImeTestInitManager first.
void ImeTestGetState(unsigned words[6]) {
    ASSERT(s_state);
    const ImeState& st = *s_state;
    unsigned values[6] = {st.start, st.end, st.caret, st.composing, st.interim, st.clauseCount};
    memcpy(words, values, sizeof(values));
}

unsigned ImeTestGetLang() {
    return s_imeCurLang;
}
