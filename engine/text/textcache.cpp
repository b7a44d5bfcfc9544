// The string cache: string files loaded when a decode needs one of their
// strings, asked of the download module when not local yet, and each
// string's record kept while in use, dropped after a minute without use.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"
#include "engine/text/textrecordi.h"

namespace {

// What a request beyond every string file gets: the empty string.
const uint8_t EMPTY_RECORD[TEXT_RECORD_HEADER_BYTES] = {TEXT_RECORD_HEADER_BYTES, 0, 0, 0, 0, 0};

uint8_t* CopyRecord(const uint8_t* record) {
    const unsigned bytes = TextRecordBytes(record);
    ASSERT_TEXT(bytes, "data->bytes");
    uint8_t* copy = (uint8_t*)ALLOC(bytes);
    memcpy(copy, record, bytes);
    return copy;
}

void FreeEntry(TextEntry* entry) {
    ExeHeapFree(entry->record);
    delete entry;  // its links leave the table and the ready list
}

TextEntry* FindOrCreate(TextCache* cache, const TextEntryKey& key) {
    TextEntry* entry = cache->entries.Find(key);
    if (!entry) {
        entry = new TextEntry;
        entry->key = key;
        cache->entries.Insert(entry);
    }
    return entry;
}

void Touch(TextCache* cache, TextEntry* entry) {
    entry->lastUse = cache->clock;
    cache->entries.Reorder(entry);  // to the end of the use order
}

void DropIdle(TextCache* cache) {
    for (unsigned dropped = 0; dropped < TEXT_DROPS_PER_PASS; ++dropped) {
        TextEntry* entry = cache->entries.Head();
        if (!entry || !entry->record || entry->waiters.Count() || entry->serving ||
            cache->clock - entry->lastUse <= TEXT_IDLE_DROP_MS)
            return;
        FreeEntry(entry);
    }
}

// Hands the record to the waiters, the last first. They may ask for more
// strings, and their results may start new decodes, from inside the call.
void Serve(TextContext* context, TextEntry* entry) {
    TArray<TextDecodeRec*> waiters;
    waiters.Swap(entry->waiters);
    entry->readyLink.Unlink();
    ++entry->serving;
    for (unsigned i = waiters.Count(); i--;)
        TextDecodeStringArrived(context, waiters[i], entry->key.index, entry->record);
    --entry->serving;
}

void StoreFromFile(void* param, unsigned index, const uint8_t* record) {
    TextFile* file = (TextFile*)param;
    TextCacheStore(&TextGetContext()->cache, file->language, index, record);
}

bool PollDue(TextFile* file, unsigned elapsedMs) {
    const unsigned old = file->elapsedMs;
    file->elapsedMs += elapsedMs;
    if (!old)
        return true;
    const unsigned period = old <= TEXT_POLL_FAST_UNTIL_MS ? TEXT_POLL_FAST_MS : TEXT_POLL_SLOW_MS;
    return old / period != file->elapsedMs / period;
}

void Step(TextContext* context, TextFile* file, unsigned elapsedMs) {
    TextCache* cache = &context->cache;
    if (!PollDue(file, elapsedMs))
        return;
    if (const unsigned fileId = ExtractArchiveFileId(file->path.Ptr(), nullptr); fileId && !file->downloadRequested) {
        ASSERT_TEXT(cache->downloadFunc, "m_downloadFunc");
        file->downloadRequested = true;
        cache->downloadFunc(fileId);
    }
    if (!file->handle) {
        unsigned error = 0;
        file->handle = FileOpenPath(file->path.Ptr(), FILE_OPEN_READ, &error);
        if (!file->handle)
            return;  // not there yet: the download may bring it
    }
    if (!FileIsLoaded(file->handle))
        return;
    unsigned bytes = 0;
    const void* data = FileRead(file->handle, &bytes);
    const bool complete = TextFileWalk((const uint8_t*)data, bytes, file->language, file->first, file->end,
                                       StoreFromFile, file);
    FileFreeData(file->handle, data);
    HandleClose(HandleToRec(file->handle));
    file->handle = nullptr;
    file->elapsedMs = 0;
    file->loadingLink.Unlink();
    if (!complete)
        return;  // its waiters stay until a later request loads it again
    for (unsigned index = file->first; index < file->end; ++index) {
        TextEntry* entry = cache->entries.Find({index, file->language});
        if (entry && entry->record && entry->waiters.Count())
            cache->readyList.Link(entry);
    }
}

}  // namespace

void TextSetDownloadFunc(TextDownloadFunc func, unsigned stringsPerFile) {
    ASSERT(stringsPerFile);
    TextCache* cache = &TextGetContext()->cache;
    cache->downloadFunc = func;
    cache->stringsPerFile = stringsPerFile;
}

void TextSetLanguageFiles(unsigned language, unsigned count, const wchar_t* const paths[]) {
    TextCache* cache = &TextGetContext()->cache;
    ASSERT(language < TEXT_LANGUAGES);
    ASSERT(!cache->files[language].Count());
    ASSERT(cache->stringsPerFile);
    ASSERT(paths || !count);
    ASSERT((uint64_t)count * cache->stringsPerFile <= 0xFFFFFFFF);
    cache->files[language].SetCountExact(count);
    for (unsigned i = 0; i < count; ++i) {
        TextFile& file = cache->files[language][i];
        ASSERT(paths[i]);
        file.path.Append(paths[i], StrLen(paths[i]) + 1);
        file.language = language;
        file.first = i * cache->stringsPerFile;
        file.end = file.first + cache->stringsPerFile;
    }
}

void TextUpdate(unsigned elapsedMs) {
    TextCachePass(TextGetContext(), elapsedMs);
}

void TextCacheRequest(TextContext* context, unsigned language, unsigned index, TextDecodeRec* waiter) {
    TextCache* cache = &context->cache;
    ASSERT_TEXT(language < TEXT_LANGUAGES, "language < arrsize(m_fileArray)");
    TextEntry* entry = FindOrCreate(cache, {index, language});
    Touch(cache, entry);
    entry->waiters.Add(waiter);
    const unsigned files = cache->files[language].Count();  // none before the set-up
    if (!entry->record && (!files || index / cache->stringsPerFile >= files)) {
        // The id came from outside: a string no file holds shows as nothing.
        LogPrintf(LOG_ERROR, L"Text: String %u of language %u is beyond its string files", index, language);
        entry->record = CopyRecord(EMPTY_RECORD);
    }
    if (entry->record)
        cache->readyList.Link(entry);
    else
        cache->loadingList.Link(&cache->files[language][index / cache->stringsPerFile]);
}

void TextCacheStore(TextCache* cache, unsigned language, unsigned index, const uint8_t* record) {
    TextEntry* entry = cache->entries.Find({index, language});
    if (!entry) {
        if (TextRecordBytes(record) <= TEXT_RECORD_HEADER_BYTES)
            return;  // an empty string: nothing to keep
        entry = FindOrCreate(cache, {index, language});
    }
    Touch(cache, entry);
    if (entry->record)
        return;
    // Ids 0 and 1 and those past the ids that exist are the empty text by
    // design; any other string a decode asked for that reads as nothing is
    // text the content lacks, worth a line.
    const unsigned ids = TextGetContext()->strCount;
    if (index > 1 && (!ids || index < ids) && TextRecordBytes(record) <= TEXT_RECORD_HEADER_BYTES)
        LogPrintf(LOG_WARNING, L"Text: No text for string %u of language %u", index, language);
    entry->record = CopyRecord(record);
}

void TextCachePass(TextContext* context, unsigned elapsedMs) {
    TextCache* cache = &context->cache;
    cache->clock += elapsedMs;
    DropIdle(cache);
    for (TextFile* file = cache->loadingList.Head(); file;) {
        TextFile* next = cache->loadingList.Next(file);
        Step(context, file, elapsedMs);
        file = next;
    }
    while (TextEntry* entry = cache->readyList.Head())
        Serve(context, entry);
}

void TextCacheDestroy(TextCache* cache) {
    cache->readyList.UnlinkAll();
    cache->loadingList.UnlinkAll();
    while (TextEntry* entry = cache->entries.Head())
        FreeEntry(entry);
    for (TArray<TextFile>& files : cache->files) {
        for (TextFile& file : files) {
            if (file.handle)
                HandleClose(HandleToRec(file.handle));
        }
        files.Clear();
    }
}
