// The terrain's build task queue. Chunks are built, decimated, lit and
// textured piece by piece over many frames; each piece of work is a task.
// Tasks run oldest stamp first; among tasks of one stamp by type (build,
// predecimate, decimate, light, texture); within a type in the order added.
#pragma once

#include <cstdint>

#include "base/rtl/list.h"
#include "base/rtl/pool.h"
#include "engine/map/terrain/terrain.h"

namespace ITerrain {

enum ETaskType {
    TASK_BUILD,
    TASK_PREDECIMATE,
    TASK_DECIMATE,
    TASK_LIGHT,
    TASK_TEXTURE,
    TASKS,
    TASK_NONE = TASKS,
};

// One record serves every type; a decimate task has no coordinates and only
// build, decimate and texture tasks use their phase.
struct Task {
    uint32_t stamp;
    TLink link;
    TrnCoord coord;
    uint32_t phase;
    uint32_t step;  // the texturing's own progress inside a phase
};

class TaskQueue {
public:
    TaskQueue();
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Appends a task of a type with coordinates (every type but decimate).
    void Add(unsigned type, uint32_t stamp, TrnCoord coord);
    void AddDecimate(unsigned type, uint32_t stamp);

    // Picks the active type when none is; the stamp of the tasks being run.
    uint32_t CurrentStamp();
    int ActiveTask() const { return m_activeTask; }
    Task* Head(unsigned type) const;
    // Drops the head of a queue, moving on when the active type runs out of
    // tasks of the current stamp.
    void PopHead(unsigned type);
    // Drops every task of a type at coord.
    void RemoveAt(unsigned type, TrnCoord coord);
    unsigned Count() const { return m_count; }
    unsigned Count(unsigned type) const;

private:
    struct Queue {
        TList<Task> list;
        unsigned count;
        uint32_t headStamp;  // 0 when empty
    };

    Task* Append(unsigned type, uint32_t stamp);
    void Remove(unsigned type, Task* task);
    bool HeadIsCurrent(unsigned type) const;
    void Choose();
    void Advance();

    Queue m_queue[TASKS];
    CFixedPool m_pools[TASKS];
    uint32_t m_stamp;
    int m_activeTask;
    unsigned m_count;
};

}  // namespace ITerrain
