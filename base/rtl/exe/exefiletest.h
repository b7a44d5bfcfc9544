// What the file manager offers tests.
#pragma once

#include <cstdint>

unsigned ArchiveMgrTestOpenCount();     // managers still open (I/O may keep them)
unsigned ArchiveMgrTestDecodeCount();   // decompressions since start
unsigned ArchiveMgrTestReadCount();     // stream reads issued since start
// The crash-safe replace stops after this step (1 new file written, 2 old
// contents set aside, 3 new contents in place), as if the process had died; 0: off.
void DiskFileTestStopAfter(unsigned step);

// Watch the bytes in flight and the throttle at work.
struct FileMgrTestHooks {
    void (*issue)(uint64_t inFlight, unsigned bytes, unsigned limit);  // a read or write goes out (under the lock)
    void (*wait)();      // the throttle is about to sleep (the lock left)
    // An operation is about to be reported, by a worker or by a waiter that carried out a read (before
    // the lock); may turn its result into a failure.
    void (*complete)(unsigned kind, unsigned* result);
};
void FileMgrTestSetHooks(const FileMgrTestHooks* hooks);  // null: none
void FileMgrTestAddInFlight(int64_t bytes);               // as if that much more were under way (under the lock)
void FileMgrTestSetCopyThrottle(unsigned limit);          // 0: the normal limit
