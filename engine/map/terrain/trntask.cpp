/*
 * Holds the tasks in one linked list and one pool per type and tracks which type runs now and for
 * which stamp. A round starts in Choose with the oldest head stamp, and Advance moves through the
 * later types whose heads carry that stamp, then starts a new round. Adding a task changes neither
 * the active type nor the stamp; removing one moves on when the active type has no head left at
 * that stamp.
 */
#include "engine/map/terrain/trntask.h"

#include <new>

namespace ITerrain {

namespace {

const char* const TASK_TAGS[TASKS] = {
    "ITerrain::BuildTask", "ITerrain::PredecimateTask", "ITerrain::DecimateTask",
    "ITerrain::LightTask", "ITerrain::TextureTask",
};

}  // namespace

TaskQueue::TaskQueue() : m_stamp(0), m_activeTask(TASK_NONE), m_count(0) {
    for (Queue& queue : m_queue) {
        queue.list.SetLinkOffset(ListMemberOffset(&Task::link));
        queue.count = 0;
        queue.headStamp = 0;
    }
}

TaskQueue::~TaskQueue() {
    for (unsigned type = 0; type < TASKS; ++type) {
        Queue& queue = m_queue[type];
        while (Task* task = queue.list.Head()) {
            task->link.Unlink();
            task->~Task();
            m_pools[type].Free(task);
        }
        queue.count = 0;
        m_pools[type].Destroy();
        ASSERT_TEXT(!m_queue[type].list.Head(), "!m_queue.Head()");
    }
}

Task* TaskQueue::Append(unsigned type, uint32_t stamp) {
    ASSERT(type < TASKS);
    // Placement new leaves the plain members unset, so each is given a value here, including the
    // coordinates a decimate task doesn't use.
    Task* task = new (m_pools[type].Alloc(sizeof(Task), TASK_TAGS[type])) Task;
    task->stamp = stamp;
    task->coord = {0, 0};
    task->phase = 0;
    task->step = 0;
    Queue& queue = m_queue[type];
    // headStamp copies the stamp of the first task, so adding changes it only when the queue was
    // empty.
    if (!queue.list.Head())
        queue.headStamp = stamp;
    queue.list.Link(task);
    ++queue.count;
    ++m_count;
    return task;
}

void TaskQueue::Add(unsigned type, uint32_t stamp, TrnCoord coord) {
    switch (type) {
        case TASK_BUILD:
        case TASK_PREDECIMATE:
        case TASK_LIGHT:
        case TASK_TEXTURE:
            Append(type, stamp)->coord = coord;
            break;
        default:
            ASSERT_SWITCH_UNREACHED(taskType);
    }
}

void TaskQueue::AddDecimate(unsigned type, uint32_t stamp) {
    ASSERT_TEXT(type == TASK_DECIMATE, "taskType == TASK_DECIMATE");
    Append(type, stamp);
}

uint32_t TaskQueue::CurrentStamp() {
    if (m_count && m_activeTask == TASK_NONE)
        Choose();
    return m_stamp;
}

Task* TaskQueue::Head(unsigned type) const {
    ASSERT(type < TASKS);
    return m_queue[type].list.Head();
}

unsigned TaskQueue::Count(unsigned type) const {
    ASSERT(type < TASKS);
    return m_queue[type].count;
}

void TaskQueue::Remove(unsigned type, Task* task) {
    Queue& queue = m_queue[type];
    task->link.Unlink();
    task->~Task();
    m_pools[type].Free(task);
    ASSERT(queue.count && m_count);
    --queue.count;
    --m_count;
    // Remove just refreshes the copied head stamp; its callers check whether the active type must
    // move on.
    const Task* head = queue.list.Head();
    queue.headStamp = head ? head->stamp : 0;
}

bool TaskQueue::HeadIsCurrent(unsigned type) const {
    return m_queue[type].list.Head() && m_queue[type].headStamp == m_stamp;
}

void TaskQueue::PopHead(unsigned type) {
    Task* head = Head(type);
    if (!head)
        return;
    Remove(type, head);
    if ((int)type == m_activeTask && !HeadIsCurrent(type))
        Advance();
}

void TaskQueue::RemoveAt(unsigned type, TrnCoord coord) {
    Task* task = Head(type);
    while (task) {
        // Taken before Remove frees the task and its link.
        Task* next = m_queue[type].list.Next(task);
        if (task->coord.x == coord.x && task->coord.y == coord.y) {
            Remove(type, task);
            if ((int)type == m_activeTask && !HeadIsCurrent(type))
                Advance();
        }
        task = next;
    }
}

void TaskQueue::Choose() {
    if (!m_count) {
        m_stamp = 0;
        return;
    }
    int best = TASK_NONE;
    uint32_t min = 0xFFFFFFFF;
    for (unsigned type = 0; type < TASKS; ++type) {
        // Strictly less lets the lower type win a tie. A stamp must be below 0xFFFFFFFF to be
        // picked.
        if (m_queue[type].list.Head() && m_queue[type].headStamp < min) {
            best = (int)type;
            min = m_queue[type].headStamp;
        }
    }
    ASSERT_TEXT(best != TASK_NONE, "bestTask != TASK_NONE");
    m_stamp = min;
    m_activeTask = best;
}

void TaskQueue::Advance() {
    ASSERT_TEXT(m_activeTask < TASKS, "m_activeTask < TASKS");
    // With light and texture at stamp 5 and build at 7, light runs first, then texture; the index
    // then reaches TASK_NONE and Choose starts build at 7.
    ++m_activeTask;
    while (m_activeTask < TASKS && !HeadIsCurrent((unsigned)m_activeTask))
        ++m_activeTask;
    ASSERT_TEXT(m_activeTask <= TASK_NONE, "m_activeTask <= TASK_NONE");
    if (m_activeTask == TASK_NONE) {
        if (!m_count)
            m_stamp = 0;
        else
            Choose();
    }
}

}  // namespace ITerrain
