/*
 * Turns the raw open, read, seek and close of a file kind into buffered reads with a start offset,
 * a length limit, byte swapping and a key. A read asks TonalFileFill for the block under the
 * position, then copies from the buffer; large synchronous reads bypass it. A seek on a buffered
 * file only moves the position, and the next fill repositions the source if it must. After
 * TonalFileEnableAsync the buffer holds two blocks: the reader drains one while the file thread
 * refills the other, with the semaphore fillDone as the gate between them.
 */
#include "external/src/tonal/src/tonal_file.h"

#include <cstring>

#include "external/src/tonal/src/tonal_file_thread.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_file"

namespace tonal {

namespace {

// Null for a file without a system, which is then simply not observed.
const FileObservers* Observers(File* file) {
    return file->system ? &file->system->fileObservers : nullptr;
}

// The observer sees the bytes as the source delivered them, before swapping and unscrambling, and
// is called even when the read failed or gave nothing.
void ObserveRead(File* file, void* buffer, uint32_t bytes) {
    const FileObservers* observers = Observers(file);
    if (observers && observers->read)
        observers->read(file->handle, buffer, bytes, 0, file->userData);
}

void ObserveSeek(File* file, uint32_t offset) {
    const FileObservers* observers = Observers(file);
    if (observers && observers->seek)
        observers->seek(file->handle, offset, file->userData);
}

// The two sizes differ once TonalFileEnableAsync has doubled the buffer; an unbuffered file has
// both at 0 and counts as synchronous.
bool IsAsync(const File* file) {
    return file->bufferSize != file->blockSize;
}

// Waits for a refill that is running and lets the next one go again.
void WaitForRefill(File* file) {
    if (!file->fillDone)
        return;
    file->flags |= FILE_READER_WAITING;
    TonalSemaphoreWait(file->fillDone);
    TonalSemaphoreSignal(file->fillDone);
    file->flags &= ~FILE_READER_WAITING;
}

void UpdatePercent(File* file) {
    // Signed 64-bit arithmetic keeps a position beyond filledTo from wrapping. With filledTo 3072,
    // position 1024 and a 4096-byte buffer, 2048 bytes are ahead, which gives 50.
    int64_t ahead = int64_t(file->filledTo) - int64_t(file->position);
    file->percentBuffered = ahead > 0 && file->bufferSize ? int32_t(ahead * 100 / file->bufferSize) : 0;
}

// Mirrors the eight bits by swapping nibbles, then pairs, then neighbours: 0x01 becomes 0x10, then
// 0x40, then 0x80.
uint8_t Reverse(uint8_t b) {
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Needs a keyLength above 0. keyPosition lives on between calls, so data read in pieces decodes as
// if read at once. The XOR comes before the mirroring: 0x03 with key byte 0x02 gives 0x01, then
// 0x80.
void Unscramble(File* file, uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        bytes[i] = Reverse(uint8_t(bytes[i] ^ file->key[file->keyPosition]));
        if (++file->keyPosition >= uint32_t(file->keyLength))
            file->keyPosition = 0;
    }
}

// Reverses each whole element, so 11 22 33 44 becomes 44 33 22 11 for size 4. Other element sizes
// and a trailing partial element stay as they are.
void Swap(uint8_t* bytes, uint32_t count, uint32_t elementSize) {
    if (elementSize == 2) {
        for (uint32_t i = 0; i + 2 <= count; i += 2) {
            uint8_t t = bytes[i];
            bytes[i] = bytes[i + 1];
            bytes[i + 1] = t;
        }
    } else if (elementSize == 4) {
        for (uint32_t i = 0; i + 4 <= count; i += 4) {
            uint8_t a = bytes[i], b = bytes[i + 1];
            bytes[i] = bytes[i + 3];
            bytes[i + 1] = bytes[i + 2];
            bytes[i + 2] = b;
            bytes[i + 3] = a;
        }
    }
}

// Reads whole blocks straight into the caller's buffer.
TonalResult ReadDirect(File* file, uint8_t* out, uint32_t bytes, uint32_t* delivered) {
    *delivered = 0;
    if (file->blockSize) {
        // The source stands at nextFillPos. Only after a seek elsewhere does it have to be moved
        // before reading.
        if (file->position != file->nextFillPos) {
            TonalResult result = TonalFileRealign(file);
            if (result != RESULT_OK)
                return result;
        }
        // The remainder goes through the buffer afterwards: 5000 bytes with 2048-byte blocks
        // become 4096 read here and 904 copied from a filled block.
        bytes -= bytes % file->blockSize;
    }
    uint32_t got = 0;
    TonalResult result = file->reallyRead(out, bytes, &got);
    // A source may report more than was asked for; the counters must not follow it past the
    // caller's buffer.
    if (got > bytes)
        got = bytes;
    file->flags &= ~FILE_FILLING;
    ObserveRead(file, out, got);
    if (result != RESULT_OK && result != RESULT_FILE_EOF)
        return result;
    file->filledTo = file->nextFillPos;
    file->nextFillPos += got;
    *delivered = got;
    // No progress has to count as the end, or the loop in TonalFileRead would never finish.
    return got == 0 ? RESULT_FILE_EOF : result;
}

// The reader's own refill of the block at nextFillPos.
TonalResult FillNextBlock(File* file) {
    // With carried bytes, filledTo already points behind them and must stay there.
    if (!file->carriedBytes)
        file->filledTo = file->nextFillPos;
    TonalResult result = TonalFileFillBlock(file, true);
    // The length is still unknown here only if the stream ended without giving a single byte. Any
    // other end of file counts as success, because the block may hold bytes that come before it.
    if (result == RESULT_FILE_EOF && !IsAsync(file) && file->length == FILE_NO_LENGTH)
        return result;
    if (result != RESULT_OK && result != RESULT_FILE_EOF)
        return result;
    file->nextFillPos += file->blockSize;
    return RESULT_OK;
}

}  // namespace

File::File() {
    TonalFileInit(this);
}

TonalResult File::getTags(TagList**) {
    return RESULT_TAG_NOT_FOUND;
}

// Reports the length limit, which a start offset can reduce, not the full size of the source.
TonalResult File::getSize(uint32_t* bytes) {
    *bytes = length;
    return RESULT_OK;
}

// Runs from the base constructor, so kind is left for the derived constructor to set. It frees
// nothing and must not be used on an open file.
void TonalFileInit(File* file) {
    // Linked to itself, the file is a list of one.
    file->threadNext = file->threadPrev = file;
    file->length = file->lengthAtOpen = file->size = 0;
    file->userData = file->handle = nullptr;
    memset(file->name, 0, sizeof(file->name));
    memset(file->key, 0, sizeof(file->key));
    file->keyLength = 0;
    file->keyPosition = 0;
    file->bufferPos = file->bufferSize = file->carriedBytes = 0;
    file->blockSize = FILE_DEFAULT_BLOCK;
    file->fillOffset = file->position = file->nextFillPos = file->filledTo = file->startOffset = 0;
    file->percentBuffered = 0;
    file->asyncResult = RESULT_OK;
    file->fileThread = nullptr;
    file->fillDone = nullptr;
    file->flags = FILE_SEEKABLE | FILE_KEEP_NAME;
    file->system = nullptr;
    file->buffer = file->bufferAlloc = nullptr;
}

TonalResult TonalFileOpen(File* file, const void* name, uint32_t length, bool wideName, const char* key) {
    file->flags &= ~(FILE_SWAP_BYTES | FILE_READER_WAITING | FILE_CANCEL | FILE_WIDE_NAME);
    if (wideName)
        file->flags |= FILE_WIDE_NAME;
    file->startOffset = file->position = file->nextFillPos = file->filledTo = 0;
    file->fillOffset = file->bufferPos = file->carriedBytes = 0;
    file->asyncResult = RESULT_OK;
    file->keyLength = 0;
    file->keyPosition = 0;
    memset(file->key, 0, sizeof(file->key));
    if (key) {
        int keyLength = TonalStrLen(key);
        file->keyLength = keyLength < 32 ? keyLength : 32;
        memcpy(file->key, key, size_t(file->keyLength));
    }
    // Set before reallyOpen, which receives this value as the size: a kind that does not report
    // one keeps the caller's length.
    file->length = file->size = length;
    file->bufferSize = file->blockSize;
    bool allocated = false;
    // A buffer that is already present is reused, and a failed open frees only what was allocated
    // here.
    if (file->blockSize && !file->buffer) {
        file->bufferAlloc = static_cast<uint8_t*>(TONAL_CALLOC(file->blockSize));
        if (!file->bufferAlloc)
            return RESULT_MEMORY;
        file->buffer = file->bufferAlloc;
        allocated = true;
    }
    uint32_t size = file->size;
    TonalResult result = file->reallyOpen(name, &size);
    if (result != RESULT_OK) {
        if (allocated) {
            TONAL_FREE(file->bufferAlloc);
            file->buffer = file->bufferAlloc = nullptr;
        }
        return result;
    }
    file->size = size;
    // Tested after reallyOpen because kinds whose name is no string, such as MemoryFile, clear
    // FILE_KEEP_NAME there.
    if ((file->flags & FILE_KEEP_NAME) && name && !wideName) {
        TonalStrCopyN(file->name, static_cast<const char*>(name), sizeof(file->name) - 1);
        file->name[sizeof(file->name) - 1] = 0;
    }
    const FileObservers* observers = Observers(file);
    if (observers && observers->open)
        observers->open(name, wideName, &file->size, &file->handle, &file->userData);
    // A length of 0 asks for the whole file. This follows the observer, which may still change the
    // size.
    if (file->length == 0)
        file->length = file->size;
    file->lengthAtOpen = file->length;
    return RESULT_OK;
}

// Starts again from lengthAtOpen, so repeated calls do not shrink the file step by step: with size
// and length 1000, offset 200 leaves 800, and offset 0 brings back 1000. The position does not
// move; the caller seeks.
TonalResult TonalFileSetStartOffset(File* file, uint32_t offset) {
    file->startOffset = offset;
    file->length = file->lengthAtOpen;
    uint32_t rest = offset <= file->size ? file->size - offset : 0;
    if (rest < file->length)
        file->length = rest;
    return RESULT_OK;
}

TonalResult TonalFileGetStartOffset(File* file, uint32_t* offset) {
    if (!offset)
        return RESULT_INVALID_PARAM;
    *offset = file->startOffset;
    return RESULT_OK;
}

// Counted from the start offset, while file->position itself is counted from the start of the
// source.
TonalResult TonalFileGetPosition(File* file, uint32_t* position) {
    if (!position)
        return RESULT_INVALID_PARAM;
    *position = file->position - file->startOffset;
    return RESULT_OK;
}

TonalResult TonalFileRead(File* file, void* buffer, uint32_t elementSize, uint32_t count, uint32_t* countRead) {
    if (countRead)
        *countRead = 0;
    // Multiplied in 64 bits so that a large element size and count cannot wrap to a small request.
    uint64_t wanted = uint64_t(elementSize) * count;
    if (!buffer || wanted > 0x7FFFFFFF)
        return RESULT_INVALID_PARAM;
    uint32_t bytes = uint32_t(wanted);
    TonalResult result = RESULT_OK;
    uint64_t end = uint64_t(file->startOffset) + file->length;
    // A read across the end still delivers what is left, together with the end-of-file result: at
    // position 90 of 100, a request for 20 gives 10.
    if (file->length != FILE_NO_LENGTH && file->position + uint64_t(bytes) > end) {
        if (file->position > end)
            return RESULT_FILE_BAD;
        bytes = uint32_t(end - file->position);
        result = RESULT_FILE_EOF;
    }

    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t delivered = 0;
    while (bytes > 0) {
        uint32_t piece = 0;
        // Bypassing the buffer needs a position at its start, more than one block to read and a
        // seekable source; an unbuffered file has no other way.
        bool direct = file->blockSize == 0 ||
                      (!IsAsync(file) && bytes > file->blockSize && file->bufferPos == 0 &&
                       (file->flags & FILE_SEEKABLE));
        if (direct) {
            TonalResult r = ReadDirect(file, out + delivered, bytes, &piece);
            file->position += piece;
            delivered += piece;
            bytes -= piece;
            if (r == RESULT_FILE_EOF) {
                result = RESULT_FILE_EOF;
                break;
            }
            if (r != RESULT_OK) {
                result = r;
                break;
            }
            continue;
        }
        TonalResult r = TonalFileFill(file);
        // With a known length the request was already clipped, so the end met by a refill is no
        // news to the reader.
        if (r == RESULT_FILE_EOF && (IsAsync(file) || file->length != FILE_NO_LENGTH))
            r = RESULT_OK;
        if (r != RESULT_OK) {
            result = r;
            break;
        }
        // A stream without a length may just have found its end.
        end = uint64_t(file->startOffset) + file->length;
        if (file->length != FILE_NO_LENGTH && file->position + uint64_t(bytes) > end) {
            bytes = file->position < end ? uint32_t(end - file->position) : 0;
            result = RESULT_FILE_EOF;
            if (bytes == 0)
                break;
        }
        // Copying stops at the block's end so that TonalFileFill runs between blocks and can start
        // the next refill. At bufferPos 2000 of a 2048-byte block, 48 bytes are copied.
        uint32_t inBlock = file->blockSize - file->bufferPos % file->blockSize;
        piece = bytes < inBlock ? bytes : inBlock;
        memcpy(out + delivered, file->buffer + file->bufferPos, piece);
        file->bufferPos += piece;
        if (file->bufferPos >= file->bufferSize)
            file->bufferPos = 0;
        file->position += piece;
        delivered += piece;
        bytes -= piece;
    }

    // Swapping comes first, so the key is applied to the bytes in their swapped order.
    if ((file->flags & FILE_SWAP_BYTES) && delivered >= elementSize)
        Swap(out, delivered, elementSize);
    if (file->keyLength)
        Unscramble(file, out, delivered);
    // Counts whole elements only, though the position has also moved past the bytes of a partial
    // one.
    if (countRead)
        *countRead = elementSize ? delivered / elementSize : 0;
    return result;
}

// Origins are 0 for the start offset, 1 for the position and 2 for the end. A target outside the
// file is pulled to the nearer limit instead of failing.
TonalResult TonalFileSeek(File* file, int32_t offset, int origin) {
    int64_t base;
    switch (origin) {
    case 0: base = file->startOffset; break;
    case 1: base = file->position; break;
    case 2: base = int64_t(file->startOffset) + file->length; break;
    default: return RESULT_INVALID_PARAM;
    }
    int64_t target = base + offset;
    int64_t end = int64_t(file->startOffset) + file->length;
    if (target < int64_t(file->startOffset))
        target = file->startOffset;
    else if (file->length != FILE_NO_LENGTH && target > end)
        target = end;

    // Without seeking, only bytes in the buffered block or the one that follows can be reached.
    // With 2048-byte blocks and nextFillPos 4096, targets 2048 to 6143 pass.
    if (!(file->flags & FILE_SEEKABLE)) {
        bool filled = file->flags & (FILE_FIRST_HALF | FILE_SECOND_HALF);
        if (!filled && target >= file->blockSize)
            return RESULT_FILE_COULD_NOT_SEEK;
        if (filled && !IsAsync(file) &&
            (target < int64_t(file->nextFillPos) - file->blockSize ||
             target >= int64_t(file->nextFillPos) + file->blockSize))
            return RESULT_FILE_COULD_NOT_SEEK;
    }
    file->position = uint32_t(target);
    // Puts the key back in step with the data: position 70 with a 32-byte key continues at key
    // byte 6.
    file->keyPosition = file->keyLength ? uint32_t(target % file->keyLength) : 0;
    if (file->blockSize) {
        // Byte p of the file belongs at p % bufferSize in the buffer. Nothing is read or moved
        // here; TonalFileFill finds out whether the block is present.
        file->bufferPos = file->position % file->bufferSize;
        return RESULT_OK;
    }
    TonalResult result = file->reallySeek(file->position);
    ObserveSeek(file, file->position);
    return result;
}

// Drops the buffer and moves the source to a multiple of the whole buffer size. The wait comes
// first so that no refill writes while the counters are reset. Position 7000 with a 4096-byte
// buffer gives 4096 and bufferPos 2904, so with two 2048-byte blocks TonalFileFill then fills
// both.
TonalResult TonalFileRealign(File* file) {
    WaitForRefill(file);
    uint32_t aligned = file->position - file->position % file->bufferSize;
    file->bufferPos = file->position - aligned;
    file->fillOffset = 0;
    file->carriedBytes = 0;
    file->flags &= ~(FILE_FIRST_HALF | FILE_SECOND_HALF);
    file->nextFillPos = file->filledTo = aligned;
    TonalResult result = file->reallySeek(aligned);
    ObserveSeek(file, aligned);
    return result;
}

// Fills one block at fillOffset and signals fillDone at the end. With `wait` false the semaphore
// must already be held, as TonalFileFill arranges before it wakes the file thread.
TonalResult TonalFileFillBlock(File* file, bool wait) {
    if (wait && file->fillDone)
        TonalSemaphoreWait(file->fillDone);
    file->flags |= FILE_FILLING;
    uint32_t want = file->blockSize - file->carriedBytes;
    uint8_t* to = file->buffer + file->fillOffset + file->carriedBytes;
    uint32_t total = 0;
    TonalResult result = RESULT_OK;
    // A source may deliver less than asked, so reading goes on until the block is full, the source
    // stops or TonalFileClose cancels.
    while (total < want) {
        uint32_t got = 0;
        result = file->reallyRead(to + total, want - total, &got);
        // The end of a stream without a length reveals it: 4096 bytes so far and a last piece of
        // 100 make 4196.
        if (result == RESULT_FILE_EOF && file->length == FILE_NO_LENGTH && file->filledTo + got != 0)
            file->length = file->lengthAtOpen = file->size = file->filledTo + got;
        ObserveRead(file, to + total, got);
        if (got == 0 || got > want - total)
            break;
        total += got;
        file->filledTo += got;
        UpdatePercent(file);
        if (result != RESULT_OK || (file->flags & FILE_CANCEL))
            break;
    }
    file->flags |= file->fillOffset == 0 ? FILE_FIRST_HALF : FILE_SECOND_HALF;
    file->fillOffset += file->blockSize;
    if (file->fillOffset >= file->bufferSize)
        file->fillOffset = 0;
    file->flags &= ~(FILE_FILLING | FILE_FILL_PENDING);
    file->carriedBytes = 0;
    // Stored before the signal, so a reader released by it finds the outcome of this refill.
    file->asyncResult = result;
    if (file->fillDone)
        TonalSemaphoreSignal(file->fillDone);
    return result;
}

// Makes the block under the position available. `ahead` counts the blocks from the position to
// nextFillPos, rounded up, and -1 means the buffer is of no use. With 2048-byte blocks and
// nextFillPos 4096, position 4096 gives 0, 3000 gives 1 and 0 gives 2.
TonalResult TonalFileFill(File* file) {
    int32_t stored = file->asyncResult;
    // An error kept from an earlier refill surfaces here. End of file passes, since the buffer can
    // still hold bytes before it.
    if (stored != RESULT_OK && stored != RESULT_FILE_EOF && stored != 21)
        return TonalResult(stored);
    bool async = IsAsync(file);
    uint32_t next = file->nextFillPos;
    int64_t ahead;
    // Either the position lies past everything requested, or it lies more than a block back while
    // the second half holds nothing.
    if (file->position > next ||
        (async && !(file->flags & (FILE_FILL_PENDING | FILE_SECOND_HALF)) && next - file->position > file->blockSize)) {
        ahead = -1;
    } else {
        ahead = (int64_t(next) - file->position + file->blockSize - 1) / file->blockSize;
        if (file->carriedBytes)
            file->percentBuffered = 0;
        else
            UpdatePercent(file);
    }
    if (file->carriedBytes) {
        if (ahead > 2) {
            file->carriedBytes = 0;
        } else {
            // The block carried over from before the switch stays; reading
            // continues after it.
            ahead = -1;
            file->nextFillPos = file->position - file->bufferPos;
            file->filledTo = file->nextFillPos + file->carriedBytes;
        }
    }
    // With two blocks ahead the reader is in the finished half and need not wait for the other.
    if (ahead != 2)
        WaitForRefill(file);
    if (async && ahead == 1) {
        // The reader has entered the last filled block, so the other half can be refilled. The
        // semaphore is taken and the counters advanced before the wake-up, so a later wait cannot
        // slip past a refill that has not yet begun.
        file->flags |= FILE_FILLING | FILE_FILL_PENDING;
        TonalSemaphoreWait(file->fillDone);
        file->filledTo = next;
        file->nextFillPos += file->blockSize;
        TonalFileThreadWake(file->fileThread);
        return RESULT_OK;
    }
    if ((async && ahead == 2) || (!async && ahead == 1))
        return RESULT_OK;

    // At 0 the source already stands at the right byte. A source that cannot seek just reads on in
    // order.
    if (ahead != 0 && (file->flags & FILE_SEEKABLE)) {
        TonalResult result = TonalFileRealign(file);
        if (result != RESULT_OK)
            return result;
    }
    TonalResult result = FillNextBlock(file);
    if (result != RESULT_OK)
        return result;
    // The position may lie in the second half of a double buffer.
    if (async && file->bufferPos >= file->blockSize && file->fillOffset == file->blockSize)
        result = FillNextBlock(file);
    return result;
}

// The order matters: cancelling cuts a running refill short, and only after the wait and after
// leaving the file thread may the source, semaphore and buffer go.
TonalResult TonalFileClose(File* file) {
    file->flags |= FILE_CANCEL;
    file->reallyCancel();
    WaitForRefill(file);
    TonalFileThreadLeave(file);
    TonalResult result = file->reallyClose();
    if (file->fillDone) {
        TonalSemaphoreFree(file->fillDone);
        file->fillDone = nullptr;
    }
    const FileObservers* observers = Observers(file);
    if (observers && observers->close)
        observers->close(file->handle, file->userData);
    if (file->bufferAlloc) {
        TONAL_FREE(file->bufferAlloc);
        if (file->buffer == file->bufferAlloc)
            file->buffer = nullptr;
        file->bufferAlloc = nullptr;
    }
    return result;
}

// Switches an open file to two larger blocks and starts read-ahead. `oldBuffer` is only tested:
// when set, the data is copied to a new buffer instead of growing the present one.
TonalResult TonalFileEnableAsync(File* file, uint32_t requested, void* oldBuffer) {
    if (file->blockSize == 0)
        return RESULT_OK;
    TonalResult result = TonalSemaphoreCreate(&file->fillDone);
    if (result != RESULT_OK) {
        file->fillDone = nullptr;
        return result;
    }
    TonalSemaphoreSignal(file->fillDone);  // starts free

    uint32_t old = file->blockSize;
    uint32_t wanted = requested > FILE_DEFAULT_BLOCK ? requested : FILE_DEFAULT_BLOCK;
    if (wanted < old)
        wanted = old;
    // Rounded down to a multiple of the old block: a request for 5000 with 2048-byte blocks gives
    // 4096.
    uint32_t block = old * (wanted / old);
    uint32_t oldSize = file->bufferSize;
    // The block read so far stays at the front as carried bytes. A source that cannot seek is read
    // on behind it, while a seekable one is realigned and read again.
    file->carriedBytes = old;
    file->fillOffset = 0;
    file->blockSize = block;
    file->nextFillPos = file->filledTo = block;
    file->bufferSize = 2 * block;

    if (oldBuffer || !file->bufferAlloc) {
        auto* fresh = static_cast<uint8_t*>(TONAL_CALLOC(file->bufferSize));
        if (!fresh)
            return RESULT_MEMORY;
        memcpy(fresh, file->buffer, oldSize < file->bufferSize ? oldSize : file->bufferSize);
        if (file->bufferAlloc)
            TONAL_FREE(file->bufferAlloc);
        file->buffer = file->bufferAlloc = fresh;
    } else {
        auto* grown = static_cast<uint8_t*>(TONAL_REALLOC(file->bufferAlloc, file->bufferSize));
        if (!grown)
            return RESULT_MEMORY;
        file->buffer = file->bufferAlloc = grown;
    }

    // Every net stream gets a thread of its own, whatever case or slashes its name has:
    // a stalled server must not hold up the files sharing a thread.
    result = TonalFileThreadJoin(file, TonalStrCmpN(file->name, "http://", 7) == 0 || file->kind == FILE_KIND_NET);
    if (result != RESULT_OK)
        return result;
    // The first read-ahead may reach past what the reader has asked for; a
    // refill error is kept for the read that needs those bytes.
    result = TonalFileFill(file);
    return result == RESULT_FILE_EOF || result == file->asyncResult ? RESULT_OK : result;
}

}  // namespace tonal
