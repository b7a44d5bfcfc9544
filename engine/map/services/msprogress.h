// The progress of a map load: a stack of nested ranges of 0..1. A step begins
// a task that takes a share of the range on top, and its end reports where
// the load has got to.
#pragma once

#include "base/rtl/array.h"

using FMsProgress = void (*)(unsigned reserved, void* userValue, float value);

struct MsProgressTask {
    float start;
    float end;
};

struct MsProgress {
    FMsProgress callback;
    void* userValue;
    float value;         // last computed
    float cursor;        // where the next task begins
    TArray<MsProgressTask> m_tasks;  // the bottom task is (0, 1)
};

// callback may be null.
void MsProgressInit(MsProgress* progress, FMsProgress callback, void* userValue);
// A task of cost (at most 1) times the range of the task on top.
void MsProgressBegin(MsProgress* progress, float cost);
// Ends the task on top: its end becomes the value and is reported.
void MsProgressEnd(MsProgress* progress);
// Drops the task on top unreported, for a step that failed.
void MsProgressCancel(MsProgress* progress);
// Goes back to the start of the task on top, for work that begins again
// after a failed attempt, and reports it.
void MsProgressRewind(MsProgress* progress);
// Sets the value to a fraction of the task on top and reports it.
void MsProgressSet(MsProgress* progress, float fraction);
