// Inside the text module: the text context and what its parts call of each other.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "engine/text/text.h"
#include "engine/text/textfixupi.h"

const unsigned TEXT_SCRATCH_KEPT = 16;  // free scratch buffers kept for reuse
const unsigned TEXT_WORDS_STEP = 128;

struct TextScratch {
    TArray<wchar_t> words{TEXT_WORDS_STEP};
    TLink link;
};

// --- string cache

const unsigned TEXT_IDLE_DROP_MS = 60000;    // a string unused for longer is dropped
const unsigned TEXT_DROPS_PER_PASS = 128;
const unsigned TEXT_POLL_FAST_MS = 32;       // polling a loading file, at first
const unsigned TEXT_POLL_FAST_UNTIL_MS = 256;
const unsigned TEXT_POLL_SLOW_MS = 128;      // and afterwards

struct TextDecodeRec;

struct TextFile {
    bool downloadRequested = false;
    unsigned elapsedMs = 0;  // since the current load attempt began
    TArray<wchar_t> path;    // terminated
    HFile handle = nullptr;
    unsigned language = 0;
    unsigned first = 0;  // string indexes first .. end - 1
    unsigned end = 0;
    TLink loadingLink;
};

struct TextEntryKey {
    unsigned index;
    unsigned language;
    unsigned GetHash() const {
        const uint32_t words[2] = {index, language};
        return HashData(words, sizeof(words));
    }
    bool operator==(const TextEntryKey& other) const {
        return index == other.index && language == other.language;
    }
};

struct TextEntry {
    TextEntryKey key;
    TArray<TextDecodeRec*> waiters{64};
    uint8_t* record = nullptr;  // heap copy of the string's record; null until loaded
    unsigned lastUse = 0;       // cache clock
    unsigned serving = 0;       // waiters being handed the record: not to be dropped
    THashLink tableLink;
    TLink readyLink;
};

struct TextCache {
    TextDownloadFunc downloadFunc = nullptr;
    TList<TextEntry> readyList{&TextEntry::readyLink};
    HASHTABLE_DECLARE(TextEntry, TextEntryKey, tableLink) entries;  // list order: least recently used first
    TArray<TextFile> files[TEXT_LANGUAGES];
    TList<TextFile> loadingList{&TextFile::loadingLink};
    unsigned stringsPerFile = 0;
    unsigned clock = 0;  // sum of the elapsed milliseconds passed in
};

// --- decodes

struct TextDecodeKey {
    TextResultFunc resultFunc;
    void* param;
    unsigned GetHash() const {
        const uintptr_t mixed = (uintptr_t)resultFunc ^ (uintptr_t)param;
        return HashData(&mixed, sizeof(mixed));
    }
    bool operator==(const TextDecodeKey& other) const {
        return resultFunc == other.resultFunc && param == other.param;
    }
};

struct TextDecodeRec {
    TextDecodeKey key;
    unsigned current = 0;  // which buffer holds the working text
    TArray<wchar_t> buffers[2] = {TArray<wchar_t>(TEXT_WORDS_STEP), TArray<wchar_t>(TEXT_WORDS_STEP)};
    unsigned language = 0;
    unsigned gender = 0;
    unsigned pendingCount = 0;  // strings asked for, plus one while a step runs
    THashLink hashLink;
    TLink listLink;
};

// --- the context

struct TextContext {
    unsigned scratchInUseCount = 0;
    TList<TextScratch> scratchInUse{&TextScratch::link};
    unsigned m_freeCount = 0;
    TList<TextScratch> scratchFree{&TextScratch::link};

    // What a parser walk works on, for the dump before a fatal failure; clear
    // outside a walk, so walks never nest.
    const wchar_t* parserDebugDataStart = nullptr;
    const wchar_t* parserDebugDataTerm = nullptr;
    unsigned parserDebugSubstId = 0;
    const wchar_t* parserDebugSubstString = nullptr;

    TextCache cache;
    TArray<uint8_t> recordBytes{256};     // the payload of the record being decoded
    TArray<unsigned> decodeIdArray{64};  // ids a parser pass found requestable
    TArray<wchar_t> decodedString{TEXT_WORDS_STEP};

    TList<TextDecodeRec> decodeFree{&TextDecodeRec::listLink};
    TList<TextDecodeRec> decodeActive{&TextDecodeRec::listLink};
    HASHTABLE_DECLARE(TextDecodeRec, TextDecodeKey, hashLink) decodeTable;

    TArray<TextSpan> m_spanArray{16};

    unsigned gender = 0;
    unsigned language = 0;
    unsigned strCount = 0;
    const uint32_t* secureBits = nullptr;
};

TextContext* TextGetContext();

// Logs words as "%04x " groups, eight to a line.
void TextLogWords(const wchar_t* words, unsigned count);

// A scratch buffer, emptied, valid until the next TextFreeScratch.
TArray<wchar_t>* TextGetScratch(TextContext* context);

// Whether an id's records are enciphered, so the encoder must not write it.
bool TextIsSecureId(const TextContext* context, unsigned id);

// --- the encoder, on a buffer that is empty or holds valid coded text

void TextEncoderIdParams(TArray<wchar_t>* buffer, unsigned id, const TextParam params[]);
void TextEncoderAppendCoded(TArray<wchar_t>* buffer, const wchar_t codedString[]);
void TextEncoderReencode(TArray<wchar_t>* buffer, const wchar_t codedString[], const TextParam params[]);

// --- the cache and the decoder, which call each other

void TextCacheRequest(TextContext* context, unsigned language, unsigned index, TextDecodeRec* waiter);
void TextCachePass(TextContext* context, unsigned elapsedMs);
void TextCacheDestroy(TextCache* cache);
// Stores a record read from a file; bytes is the record's own byte count.
void TextCacheStore(TextCache* cache, unsigned language, unsigned index, const uint8_t* record);

void TextDecodeStringArrived(TextContext* context, TextDecodeRec* rec, unsigned id, const uint8_t* record);
void TextDecodeDestroyAll(TextContext* context);
