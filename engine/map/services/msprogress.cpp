/*
 * Turns the steps of nested work into one value that a callback hears. Begin cuts a range from the
 * top task's span, starting at the cursor; End pops it and moves both value and cursor to its end,
 * so the next sibling starts there.
 */
#include "engine/map/services/msprogress.h"

namespace {

const unsigned TASK_STEP = 32;

void Report(MsProgress* progress) {
    if (!progress->callback)
        return;
    progress->callback(0, progress->userValue, progress->value);
}

}  // namespace

void MsProgressInit(MsProgress* progress, FMsProgress callback, void* userValue) {
    progress->callback = callback;
    progress->userValue = userValue;
    progress->value = progress->cursor = 0;
    progress->m_tasks = TArray<MsProgressTask>(TASK_STEP);
    progress->m_tasks.Add({0, 1});
}

void MsProgressBegin(MsProgress* progress, float cost) {
    ASSERT(cost <= 1.0f);
    ASSERT(progress->m_tasks.Count());
    const MsProgressTask top = *progress->m_tasks.Top();
    // The share is of the whole parent range, not of what remains: under [0, 0.5] with the cursor
    // at 0.125, a cost of 0.5 gives [0.125, 0.375].
    progress->m_tasks.Add({progress->cursor, progress->cursor + (top.end - top.start) * cost});
}

void MsProgressEnd(MsProgress* progress) {
    ASSERT(progress->m_tasks.Count() > 1);
    progress->value = progress->cursor = progress->m_tasks.Pop().end;
    Report(progress);
}

void MsProgressCancel(MsProgress* progress) {
    ASSERT(progress->m_tasks.Count() > 1);
    progress->m_tasks.Pop();
}

void MsProgressSet(MsProgress* progress, float fraction) {
    ASSERT(progress->m_tasks.Count());
    const MsProgressTask top = *progress->m_tasks.Top();
    // The cursor stays, so this does not shift where the next task begins.
    progress->value = top.start + (top.end - top.start) * fraction;
    Report(progress);
}

void MsProgressRewind(MsProgress* progress) {
    ASSERT(progress->m_tasks.Count());
    progress->value = progress->cursor = progress->m_tasks.Top()->start;
    Report(progress);
}
