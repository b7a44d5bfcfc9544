// The download module: the game's face of the file client. Modules ask it
// for archive content by base id; it keeps the cancelable requests so that
// it can pause, resume and cancel them, batches requests while a download
// mode is set, drives the archive writer's steps on the game thread, reports
// progress and runs completion callbacks. It also opens the archive at
// start-up and runs the start-up splash and update sequence.
#pragma once

#include "qm/download/dntrack.h"

// DownloadRequest flags.
const unsigned DOWNLOAD_FLAG_CANCELABLE = 0x1;        // kept for pause, resume and cancel
const unsigned DOWNLOAD_FLAG_TRACK_RELEASE = 0x2;     // then the tracker's hold is released
const unsigned DOWNLOAD_FLAG_NO_DEPENDENCIES = 0x4;
const unsigned DOWNLOAD_FLAG_LOW_PRIORITY = 0x8;      // priority 0
const unsigned DOWNLOAD_FLAG_HIGH_PRIORITY = 0x10;    // priority 2, over 0x8
const unsigned DOWNLOAD_FLAG_ALL_FILES = 0x20;        // every file of the dependency table
const unsigned DOWNLOAD_FLAG_CANCELABLE_EXTRA = 0x10000;  // kept in the second list

const unsigned DOWNLOAD_MODES = 5;

// The program file this build is: another one offered by the servers is
// fetched and installed in place of the running program.
const unsigned DOWNLOAD_PROGRAM_FILE_ID = 381119;

void DownloadEnable(unsigned enable);
bool DownloadIsEnabled();
// On the default context: the self-update step, the single-instance check
// ("Quillmoor") and the archive. 1 when the archive is open.
unsigned DownloadOpenArchive();
// On the interactive context: starts the file client and runs the splash
// sequence. 1 when the game may start.
unsigned DownloadStart(unsigned installMode, unsigned image, unsigned updateOrRepair, unsigned arg,
                       unsigned hostNameFlags);
// At shutdown, on the default context.
void DownloadStop();
// The archive DownloadOpenArchive opened; null before and after.
HArchive DownloadGetArchive();
// One archive-writer step on the interactive context: 1 when it finished a record.
unsigned DownloadUpdate();
unsigned DownloadArchiveStep();

void DownloadRequest(unsigned count, const unsigned baseIds[], unsigned flags);
void DownloadSetMode(unsigned mode);
void DownloadPause(unsigned pause);
void DownloadCancelRequests();
void DownloadRequestIdleFiles();
void DownloadRequestLoadingFiles();
bool DownloadIsBusy();

// Called once all requested files are in (or, with whenIdle, once the file
// client is idle); at once when nothing is requested.
using FDownloadCallback = void (*)();
void DownloadAddCallback(FDownloadCallback callback, bool whenIdle);
void DownloadRemoveCallback(FDownloadCallback callback);

// One step, progress, callbacks. The bytes received since the tracker started.
unsigned DownloadProgressUpdate();
void DownloadTrackUpdate(DnTrackOut* out);

// The splash (dnsplash.cpp).
unsigned DownloadSplash(unsigned installMode, unsigned image, unsigned updateOrRepair, unsigned arg);
void DownloadCloseSplash();
// The choice window of the installer: 0 run (or patch), 1 reinstall,
// 2 uninstall, 3 when the window was closed.
unsigned DownloadSplashRun(const wchar_t installPath[], unsigned uninstall, unsigned patchVariant);

// The built-in manifests: 0 the start set, 1 the loading files, 2 the idle
// files, or a test's own (dnapitest.h).
const unsigned* DownloadGetManifest(unsigned index, unsigned* count);
