/*
 * Runs background refills for files, each file being linked into the circular list of one thread.
 * Joining picks or creates the thread, waking it runs Pass, which fills the files marked pending,
 * and leaving unlinks the file and frees a dedicated thread. The thread's lock guards its file
 * list and the cursor that lets files leave while a walk is in progress. The threads themselves
 * hang in a second circular list around s_threads.
 */
#include "external/src/tonal/src/tonal_file_thread.h"

#include <new>

#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_file_thread"

namespace tonal {

namespace {

// The inert head of a thread's file list never opens or reads anything.
class ListHead : public File {
public:
    TonalResult reallyOpen(const void*, uint32_t*) override { return RESULT_UNSUPPORTED; }
    TonalResult reallyClose() override { return RESULT_OK; }
    TonalResult reallyRead(void*, uint32_t, uint32_t*) override { return RESULT_UNSUPPORTED; }
    TonalResult reallySeek(uint32_t) override { return RESULT_UNSUPPORTED; }
};

// One allocation holds both parts. The thread must stay the first member, because Release casts
// its address back to the block.
struct FileThreadBlock {
    FileThread thread;
    ListHead head;
};

// The global list of file threads.
FileThread s_threads = {&s_threads, &s_threads, {}, 0, nullptr, nullptr, nullptr, 0, 0};
FileThread* s_shared;

// One walk over the list per wake. A file that joins during the walk is linked in right behind the
// head, already passed, and so waits for the next one.
void Pass(void* data) {
    auto* thread = static_cast<FileThread*>(data);
    File* head = thread->files;
    TonalCritSectionEnter(thread->lock);
    for (File* file = head->threadNext; file != head; file = thread->cursor) {
        // The next file is noted before the lock is given up. If that file leaves during the fill,
        // TonalFileThreadLeave moves the cursor on, so the walk does not step onto an unlinked
        // file.
        thread->cursor = file->threadNext;
        if (file->flags & FILE_FILL_PENDING) {
            // Unlocked while reading, so that files can close meanwhile.
            TonalCritSectionLeave(thread->lock);
            TonalFileFillBlock(file, false);
            TonalCritSectionEnter(thread->lock);
        }
    }
    thread->cursor = nullptr;
    TonalCritSectionLeave(thread->lock);
}

void Release(FileThread* thread) {
    // The thread is closed before its lock and list head are freed, because Pass uses both.
    TonalThreadClose(&thread->thread);
    thread->prev->next = thread->next;
    thread->next->prev = thread->prev;
    TonalCritSectionFree(thread->lock);
    if (thread == s_shared)
        s_shared = nullptr;
    auto* block = reinterpret_cast<FileThreadBlock*>(thread);
    block->head.~ListHead();
    TONAL_FREE(block);
}

TonalResult Create(int32_t type, FileThread** out) {
    auto* block = static_cast<FileThreadBlock*>(TONAL_CALLOC(sizeof(FileThreadBlock)));
    if (!block)
        return RESULT_MEMORY;
    FileThread* thread = &block->thread;
    // The zeroed memory is not yet a ListHead, so it is constructed in place; Release calls the
    // destructor by hand to match. This must precede TonalThreadCreate, since Pass reads the head.
    thread->files = new (&block->head) ListHead;
    TonalThreadInit(&thread->thread);
    thread->type = type;
    thread->owned = type == FILE_THREAD_DEDICATED;
    TonalResult result = TonalCritSectionCreate(&thread->lock, TONAL_LOCK_ALONE);
    if (result == RESULT_OK)
        result = TonalThreadCreate(&thread->thread, "Tonal file thread", Pass, thread, 0, nullptr, 8192, true, 0);
    if (result != RESULT_OK) {
        if (thread->lock)
            TonalCritSectionFree(thread->lock);
        block->head.~ListHead();
        TONAL_FREE(block);
        return result;
    }
    thread->running = 1;
    thread->next = s_threads.next;
    thread->prev = &s_threads;
    s_threads.next->prev = thread;
    s_threads.next = thread;
    *out = thread;
    return RESULT_OK;
}

}  // namespace

TonalResult TonalFileThreadJoin(File* file, bool dedicated) {
    FileThread* thread = nullptr;
    if (dedicated) {
        TonalResult result = Create(FILE_THREAD_DEDICATED, &thread);
        if (result != RESULT_OK)
            return result;
    } else {
        if (!s_shared) {
            TonalResult result = Create(FILE_THREAD_SHARED, &s_shared);
            if (result != RESULT_OK)
                return result;
        }
        thread = s_shared;
    }
    File* head = thread->files;
    TonalCritSectionEnter(thread->lock);
    file->threadNext = head->threadNext;
    file->threadPrev = head;
    head->threadNext->threadPrev = file;
    head->threadNext = file;
    file->fileThread = thread;
    TonalCritSectionLeave(thread->lock);
    return RESULT_OK;
}

// Does nothing for a file without a thread, so a second call has no effect.
void TonalFileThreadLeave(File* file) {
    FileThread* thread = file->fileThread;
    if (!thread)
        return;
    TonalCritSectionEnter(thread->lock);
    if (thread->cursor == file)
        thread->cursor = file->threadNext;
    file->threadPrev->threadNext = file->threadNext;
    file->threadNext->threadPrev = file->threadPrev;
    file->threadNext = file->threadPrev = file;
    file->fileThread = nullptr;
    TonalCritSectionLeave(thread->lock);
    // Release frees the lock, so it must come after the lock has been left.
    if (thread->owned)
        Release(thread);
}

void TonalFileThreadWake(FileThread* thread) {
    if (thread)
        TonalThreadWake(&thread->thread);
}

// Takes the first thread until only the s_threads sentinel remains. Files still linked do not get
// their fileThread cleared, so they should have left before.
void TonalFileThreadReleaseAll() {
    while (s_threads.next != &s_threads)
        Release(s_threads.next);
}

}  // namespace tonal
