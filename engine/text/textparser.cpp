// The coded text parser: the grammar check and the decode's passes.
#include "engine/text/textparseri.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"

namespace {

// Records what a walk works on for the dump of a fatal failure, and clears it
// when the walk ends.
class CParserScope {
public:
    CParserScope(const wchar_t* data, const wchar_t* term, unsigned substId = 0, const wchar_t* substString = nullptr)
        : m_context(TextGetContext()) {
        // A walk begun inside another would overwrite what the outer one recorded, and its end
        // would clear it, so a scope may open only while the fields are clear.
        ASSERT_TEXT(!m_context->parserDebugDataStart, "!context->parserDebugDataStart");
        ASSERT_TEXT(!m_context->parserDebugDataTerm, "!context->parserDebugDataTerm");
        // A null start is the mark of no walk, so neither pointer may be null.
        ASSERT(data);
        ASSERT(term);
        m_context->parserDebugDataStart = data;
        m_context->parserDebugDataTerm = term;
        m_context->parserDebugSubstId = substId;
        m_context->parserDebugSubstString = substString;
    }
    ~CParserScope() {
        m_context->parserDebugDataStart = nullptr;
        m_context->parserDebugDataTerm = nullptr;
        m_context->parserDebugSubstId = 0;
        m_context->parserDebugSubstString = nullptr;
    }
    // A copy's destructor would clear the fields while the first scope's walk still runs.
    CParserScope(const CParserScope&) = delete;
    CParserScope& operator=(const CParserScope&) = delete;

    // Logs what the walk was given, before a strict failure ends the program.
    void Dump() const {
        const TextContext* context = m_context;
        if (context->parserDebugDataStart < context->parserDebugDataTerm) {
            LogPrintf(LOG_ERROR, L"Text parser data string:");
            TextLogWords(context->parserDebugDataStart,
                         (unsigned)(context->parserDebugDataTerm - context->parserDebugDataStart));
            LogPrintf(LOG_ERROR, L"");
        }
        if (const wchar_t* string = context->parserDebugSubstString) {
            LogPrintf(LOG_ERROR, L"Text parser substitute string %u:", context->parserDebugSubstId);
            TextLogWords(string, StrLen(string));
            LogPrintf(LOG_ERROR, L"");
        }
    }

private:
    TextContext* m_context;
};

// The grammar check. Every read is checked against term first: the text may
// come from outside and be cut anywhere.
class CValidator {
public:
    // A strict check has a scope to dump; one that may fail quietly has none.
    CValidator(const CParserScope* scope, const wchar_t* term, unsigned maxDepth)
        : m_scope(scope), m_term(term), m_maxDepth(maxDepth) {}

    // Checks one level and returns the position after its terminator, or null as soon as a check
    // fails. It calls Segment, which calls it back for a nested level one deeper.
    const wchar_t* Level(const wchar_t* data, unsigned depth) {
        for (;;) {
            if (!Check(data < m_term, "data < term"))
                return nullptr;
            const wchar_t word = *data;
            if (word == TERM_INTERMEDIATE) {
                // Ends a nested level; never the text's last word.
                return Check(data + 1 < m_term, "data + 1 < term") ? data + 1 : nullptr;
            }
            // A TERM_FINAL must be the text's last word. Inside a nested level this test can pass,
            // but the level then returns term and Segment's next check for data < term refuses the
            // text.
            if (word == TERM_FINAL)
                return Check(data + 1 == m_term, "data + 1 == term") ? data + 1 : nullptr;
            if (word == CONCAT_LITERAL) {
                if (!Literal(++data))
                    return nullptr;
                continue;
            }
            // The joiner is optional. Any other word goes to Segment as well, whose Number refuses
            // what is not a value word.
            if (word == CONCAT_CODED)
                ++data;
            if (!Segment(data, depth))
                return nullptr;
        }
    }

private:
    // Logs the dump and ends the program when strict; else tells the caller to give up.
    bool Check(bool holds, const char text[]) {
        if (holds)
            return true;
        if (m_scope) {
            m_scope->Dump();
            ASSERT_TEXT(false, text);
        }
        return false;
    }

    // Moves past a number without computing it: words with WORD_BIT_MORE go on, the first without
    // it is the last. A number that is cut off runs into term and fails.
    bool Number(const wchar_t*& data) {
        for (;;) {
            if (!Check(data < m_term, "data < term"))
                return false;
            const unsigned value = *data++;
            if (!Check(IsValueWord(value), "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE"))
                return false;
            if (!(value & WORD_BIT_MORE))
                return true;
        }
    }

    bool Literal(const wchar_t*& data) {
        for (;;) {
            if (!Check(data < m_term, "data < term"))
                return false;
            const wchar_t ch = *data++;
            if (ch == TERM_INTERMEDIATE)
                return true;
            if (!Check(ch >= STRING_CHAR_FIRST, "(*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)"))
                return false;
        }
    }

    // From the id to the segment's terminator, which is left for the level.
    bool Segment(const wchar_t*& data, unsigned depth) {
        if (!Number(data))
            return false;
        if (!Check(data < m_term, "data < term"))
            return false;
        // A key is recognised by WORD_BIT_MORE on its first word, so it takes at least two words;
        // a word without the bit is left to be read as a parameter kind. CodedReadHead tells them
        // apart in the same way.
        if ((*data & WORD_BIT_MORE) && !Number(data))
            return false;
        for (;;) {
            if (!Check(data < m_term, "data < term"))
                return false;
            const unsigned kind = *data;
            if (kind <= CONCAT_LITERAL)
                return true;
            if (!Check(IsParam(kind), "IsParam(data)"))
                return false;
            ++data;
            if (IsParamSegment(kind)) {
                // The limit bounds the recursion here and in the other walks, which do not count
                // their depth. With a limit of 2, levels at depth 1 and 2 pass and a third nested
                // one is refused.
                if (!Check(depth < m_maxDepth, "depth < CODED_MAX_DEPTH"))
                    return false;
                data = Level(data, depth + 1);
                if (!data)
                    return false;
            } else if (IsParamLiteral(kind)) {
                if (!Literal(data))
                    return false;
            } else if (!Number(data)) {
                return false;
            }
        }
    }

    const CParserScope* m_scope;
    const wchar_t* m_term;
    unsigned m_maxDepth;
};

// For walks that pass literal segments by.
const auto SKIP_LITERAL = [](const wchar_t*, const wchar_t*) {};

// Collect: returns after the level; *coded tells whether it holds a coded segment.
const wchar_t* CollectLevel(const wchar_t* data, TArray<unsigned>* ids, bool* coded) {
    *coded = false;
    auto segment = [&](const wchar_t*, const CodedHead& head) {
        *coded = true;
        // Ids go in from the inside out: for a segment 7 with a coded segment 9 in a parameter
        // only 9 is added. Substitute adds 7 when 9 has been replaced. An id that occurs twice is
        // added twice.
        bool nestedCoded = false;
        const wchar_t* param = head.params;
        while (*param > CONCAT_LITERAL) {
            if (IsParamSegment(*param)) {
                bool inner;
                param = CollectLevel(param + 1, ids, &inner);
                nestedCoded |= inner;
            } else {
                param = CodedSkipParam(param);
            }
        }
        // A parent waits until everything nested in it has been replaced.
        if (!nestedCoded)
            ids->Add(head.id);
        return param;
    };
    return CodedWalkLevel(data, SKIP_LITERAL, segment) + 1;
}

const wchar_t* FindKeyLevel(const wchar_t* data, unsigned id, uint64_t* key) {
    auto segment = [&](const wchar_t*, const CodedHead& head) {
        // Each match overwrites the last, so with several segments of this id the one read last
        // gives the key, and one without a key sets it to 0.
        if (head.id == id)
            *key = head.key;
        const wchar_t* param = head.params;
        while (*param > CONCAT_LITERAL)
            param = IsParamSegment(*param) ? FindKeyLevel(param + 1, id, key) : CodedSkipParam(param);
        return param;
    };
    return CodedWalkLevel(data, SKIP_LITERAL, segment) + 1;
}

// Whether a level holds a coded segment; any deeper one sits in a parameter
// of one at this level.
bool LevelHoldsCoded(const wchar_t* data) {
    bool coded = false;
    CodedWalkLevel(data, SKIP_LITERAL, [&](const wchar_t*, const CodedHead& head) {
        coded = true;
        return CodedSkipParams(head.params);
    });
    return coded;
}

struct Substitution {
    unsigned id;
    const wchar_t* string;
    TArray<wchar_t>* target;
    TArray<unsigned>* ids;
};

// Copies one level into the target. *replaced counts the segments replaced
// inside it at any depth, *remaining the coded segments left.
const wchar_t* SubstituteLevel(const wchar_t* data, const Substitution& subst, unsigned* replaced,
                               unsigned* remaining) {
    TArray<wchar_t>* target = subst.target;
    auto literal = [&](const wchar_t* start, const wchar_t* end) { target->Append(start, (unsigned)(end - start)); };
    auto segment = [&](const wchar_t* start, const CodedHead& head) {
        // The first pass over the parameters only looks and finds the segment's end. Nothing may
        // be written yet, because the choice between replacing and copying is still open.
        bool resolved = true;
        const wchar_t* end = head.params;
        for (; *end > CONCAT_LITERAL; end = CodedSkipParam(end)) {
            if (IsParamSegment(*end) && LevelHoldsCoded(end + 1))
                resolved = false;
        }
        // A matching id is not enough: TextFormatString takes nested levels of literals only.
        // Where a segment 5 holds another 5, the inner one is replaced, the outer one is copied,
        // and 5 goes into ids to be asked for again.
        if (head.id == subst.id && resolved) {
            // Its terminator stays: it belongs to what follows.
            target->Add(CONCAT_LITERAL);
            TextFormatString(subst.string, head.params, target);
            target->Add(TERM_INTERMEDIATE);
            ++*replaced;
            return end;
        }
        // This segment itself counts as left, so the segments around it go on waiting.
        ++*remaining;
        // The id and any key are copied as they stand, so that FindKey still finds the key in the
        // new text.
        literal(start, head.params);
        // These count this segment's inside alone. With A replaced and B left they are 1 and 1,
        // and the parent waits; when B is replaced in a later walk they are 1 and 0, and its id is
        // added. With no replacement inside, nothing has changed and no id is added.
        unsigned innerReplaced = 0, innerRemaining = 0;
        const wchar_t* param = head.params;
        while (*param > CONCAT_LITERAL) {
            if (IsParamSegment(*param)) {
                target->Add(*param);
                param = SubstituteLevel(param + 1, subst, &innerReplaced, &innerRemaining);
            } else {
                const wchar_t* next = CodedSkipParam(param);
                literal(param, next);
                param = next;
            }
        }
        // Everything nested in it has now been replaced: it can be asked for.
        if (innerReplaced && !innerRemaining)
            subst.ids->Add(head.id);
        *replaced += innerReplaced;
        *remaining += innerRemaining;
        return param;
    };
    const wchar_t* terminator = CodedWalkLevel(data, literal, segment);
    // The terminator is copied as found, which keeps nested levels closed and, on the top level,
    // makes the target a complete text.
    target->Add(*terminator);
    return terminator + 1;
}

template <class T>
const wchar_t* ReadNumber(const wchar_t* data, T* value) {
    // Builds the number from its highest digit down: digits 2 and 5 give 2 * CODED_NUMBER_BASE +
    // 5. The end is found by the missing WORD_BIT_MORE alone, so the text must be valid already.
    T result = 0;
    for (;; ++data) {
        const unsigned word = *data;
        ASSERT(IsValueWord(word));
        const T digit = (word & ~WORD_BIT_MORE) - WORD_VALUE_BASE;
        if (!(word & WORD_BIT_MORE)) {
            *value = result + digit;
            return data + 1;
        }
        result = (result + digit) * CODED_NUMBER_BASE;  // wraps, as the format allows
    }
}

}  // namespace

void TextLogWords(const wchar_t* words, unsigned count) {
    const unsigned PER_LINE = 8;
    for (unsigned i = 0; i < count; i += PER_LINE) {
        // Each word takes four digits and a space, so a full line is 40 characters and the
        // terminator.
        wchar_t line[PER_LINE * 5 + 1];
        unsigned chars = 0;
        for (unsigned j = i; j < count && j < i + PER_LINE; ++j)
            chars += StrPrintf(line + chars, (unsigned)(sizeof(line) / sizeof(line[0])) - chars, L"%04x ",
                               (unsigned)(uint16_t)words[j]);
        line[chars] = 0;
        LogPrintf(LOG_ERROR, L"%s", line);
    }
}

const wchar_t* CodedReadNumber(const wchar_t* data, uint32_t* value) {
    return ReadNumber(data, value);
}

const wchar_t* CodedReadNumber64(const wchar_t* data, uint64_t* value) {
    return ReadNumber(data, value);
}

const wchar_t* CodedSkipNumber(const wchar_t* data) {
    while (*data & WORD_BIT_MORE)
        ++data;
    return data + 1;
}

const wchar_t* CodedSkipLiteral(const wchar_t* data) {
    while (*data != TERM_INTERMEDIATE)
        ++data;
    return data + 1;
}

const wchar_t* CodedSkipLevel(const wchar_t* data) {
    auto segment = [](const wchar_t*, const CodedHead& head) { return CodedSkipParams(head.params); };
    return CodedWalkLevel(data, SKIP_LITERAL, segment) + 1;
}

// Starts on the kind word, which alone tells how the value behind it is laid out, and returns the
// word after the value: the next kind or the end of the list.
const wchar_t* CodedSkipParam(const wchar_t* data) {
    const unsigned kind = *data++;
    ASSERT(IsParam(kind));
    if (IsParamSegment(kind))
        return CodedSkipLevel(data);
    if (IsParamLiteral(kind))
        return CodedSkipLiteral(data);
    return CodedSkipNumber(data);
}

const wchar_t* CodedSkipParams(const wchar_t* data) {
    while (*data > CONCAT_LITERAL)
        data = CodedSkipParam(data);
    return data;
}

const wchar_t* CodedReadHead(const wchar_t* data, CodedHead* head) {
    if (*data == CONCAT_CODED)
        ++data;
    data = CodedReadNumber(data, &head->id);
    head->key = 0;
    // Stays null without a key, which tells a missing key from one whose value is 0.
    head->keyWords = nullptr;
    if (*data & WORD_BIT_MORE) {
        head->keyWords = data;
        data = CodedReadNumber64(data, &head->key);
    }
    head->params = data;
    return data;
}

const wchar_t* CParser::Validate(const wchar_t* data, const wchar_t* term, bool strict, unsigned maxDepth) {
    ASSERT(data);
    ASSERT(term);
    ASSERT(maxDepth <= CODED_MAX_DEPTH);
    if (!strict) {
        // Text from outside, checked often: nothing to dump, so the thread's
        // context is not needed.
        return CValidator(nullptr, term, maxDepth).Level(data, 0);
    }
    CParserScope scope(data, term);
    return CValidator(&scope, term, maxDepth).Level(data, 0);
}

// The walk does not look at term as it goes, so the text must be one that Validate accepts. New
// ids are appended; the array is not emptied first.
void CParser::Collect(const wchar_t* data, const wchar_t* term, TArray<unsigned>* ids) {
    CParserScope scope(data, term);
    bool coded;
    const wchar_t* end = CollectLevel(data, ids, &coded);
    ASSERT(end <= term);
}

// Returns 0 both when no segment has the id and when the last one that has it carries no key.
uint64_t CParser::FindKey(const wchar_t* data, const wchar_t* term, unsigned id) {
    CParserScope scope(data, term);
    uint64_t key = 0;
    const wchar_t* end = FindKeyLevel(data, id, &key);
    ASSERT(end <= term);
    return key;
}

void CParser::Substitute(const wchar_t* data, const wchar_t* term, unsigned id, const wchar_t string[],
                         TArray<wchar_t>* target, TArray<unsigned>* ids) {
    // The target must not be the buffer that holds data or string, because it grows, and may move,
    // while both are read.
    CParserScope scope(data, term, id, string);
    const Substitution subst = {id, string, target, ids};
    unsigned replaced = 0, remaining = 0;
    const wchar_t* end = SubstituteLevel(data, subst, &replaced, &remaining);
    ASSERT(end <= term);
}
