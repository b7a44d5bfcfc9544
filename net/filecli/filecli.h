// The file client: archive content that is missing locally is fetched from
// the file servers while the game runs. Requests name base ids; the client
// expands them through the dependency table into every file that must be
// present (each after those it depends on), asks the fastest server for the
// ones the archive lacks, checks each arrival by CRC-32, has it expanded and
// writes it into the archive in the background. A request completes once all
// of its files are in the archive.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"

const unsigned FILECLI_NUM_PRIORITY = 3;  // 0 .. 2, 2 the highest

// Base ids with a meaning of their own.
const unsigned FILECLI_BASE_DEPENDENCY_TABLE = 4097;
const unsigned FILECLI_BASE_PROGRAM = 4102;

enum EFileCliState : unsigned {
    FILECLI_STATE_LOOKUP = 0,      // server names are being looked up
    FILECLI_STATE_CONNECTING = 1,  // servers known, none current
    FILECLI_STATE_CONNECTED = 2,
    FILECLI_STATE_COMPLETE = 3,
    FILECLI_STATE_CONNECT_FAILURE = 4,  // no server address and no lookup in flight
};

// FileCliRequest flags.
const unsigned FILECLI_REQUEST_PRIORITY = 0x3;      // bits 0-1
const unsigned FILECLI_REQUEST_POST_EVENT = 0x10;   // completion also posts event code 0, the id as data
const unsigned FILECLI_REQUEST_NO_DEPENDENCIES = 0x20;
const unsigned FILECLI_REQUEST_ALL_FILES = 0x40;    // every file of the dependency table

// FileCliSetMode.
const unsigned FILECLI_MODE_THRESHOLD = 0x3;      // files below this priority are parked, not written
const unsigned FILECLI_MODE_DEFER = 1u << 30;     // files whose expansion may wait are left parked
const unsigned FILECLI_MODE_WINDOW = 1u << 31;    // the server side's short-turn window

struct FileCliProgress {
    uint32_t fileBytes;            // received of the file in progress
    uint32_t fileCompressedBytes;  // its size on the wire
    uint32_t downloadIndex;        // files counted as downloaded
    uint32_t skippedCount;         // of those, never transferred
    uint32_t bloatIndex;           // file records finished with
    uint32_t totalFileCount;       // file records made since start
    uint32_t totalBytes;           // file data received since start
    uint32_t waiting;              // a request still waits for the table or the server
};
static_assert(sizeof(FileCliProgress) == 32);

// A null archive stops nothing but writes nothing either. The active event
// context (when there is one) becomes the client context: files that must be
// expanded on the game thread are expanded there by FileCliArchiveStep.
void FileCliStart(HArchive archive, unsigned hostNameFlags);
// The client context must have closed before.
void FileCliStop();
// Returns the request id, unique within the caller's property context.
// Completion posts the marker of that id to the caller's event context.
unsigned FileCliRequest(const unsigned baseIds[], unsigned count, unsigned flags);
unsigned FileCliRequestProgram();
void FileCliCancel(unsigned requestId);
// 0 asks for the client as a whole.
EFileCliState FileCliGetState(unsigned requestId);
EFileCliState FileCliGetProgress(FileCliProgress* progress);
void FileCliSetMode(unsigned mode);
// One pass of the archive writer over the files that wait for the client
// context; returns 1 when it finished one. Only on the client context.
unsigned FileCliArchiveStep();
unsigned FileCliGetPort();
// FILECLI_STATE_COMPLETE with the program file's id once a server named it,
// else the server side's state.
EFileCliState FileCliGetProgramId(unsigned* id);

// Every size a server announces is checked against this before anything is
// allocated for it: larger files are refused. The wire allows 0x3F00000.
const unsigned FILECLI_MAX_FILE_BYTES = 0x3F00000;
void FileCliSetMaxFileBytes(unsigned bytes);

// Expansion of arrived files, which the download module installs: the
// archive writer classifies each checked file once and has it expanded
// before it is written.
const unsigned FILECLI_BLOAT_CLIENT = 0x1;      // expand on the client context only
const unsigned FILECLI_BLOAT_DEFERRABLE = 0x2;  // may stay parked while deferral is on
struct FileCliBloatProcs {
    unsigned (*classify)(unsigned bytes, const void* data);  // FILECLI_BLOAT_* flags
    // Sets *error on failure; the expanded form, when it differs, goes to
    // newData. With a state pointer the work may be split over several calls:
    // *state stays non-null while work remains.
    void (*expand)(unsigned fileId, unsigned bytes, const void* data, bool* error, TArray<uint8_t>* newData,
                   void** state);
};
// Null: files are written as they arrive.
void FileCliSetBloatProcs(const FileCliBloatProcs* procs);
