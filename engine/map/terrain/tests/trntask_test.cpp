/*
 * Checks the order in which the terrain's task queue hands out work, and how adding, popping and
 * removing tasks move it on. Tasks wait in one list per type and carry a stamp. The queue settles
 * on the oldest stamp among the lists' heads, runs that stamp's tasks type by type from the lowest
 * type up, and then chooses again. An empty queue reports stamp 0 and TASK_NONE.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/map/terrain/trntask.h"

namespace {

using namespace ITerrain;

// Runs the queue the way the update does, popping the active type's head,
// and lists the tasks in the order they ran as "type@stamp:x".
std::string Drain(TaskQueue* queue) {
    // Stamp, type and head are read before the pop, since popping takes the task away and may
    // change the active type and stamp.
    std::string order;
    while (queue->Count()) {
        const uint32_t stamp = queue->CurrentStamp();
        const int type = queue->ActiveTask();
        const Task* head = queue->Head((unsigned)type);
        order += std::to_string(type) + "@" + std::to_string(stamp) + ":" + std::to_string(head->coord.x) + " ";
        queue->PopHead((unsigned)type);
    }
    return order;
}

TEST(TrnTaskQueue, RunsOldestStampFirstThenByTypeThenInOrderAdded) {
    struct Case {
        const char* name;
        void (*fill)(TaskQueue*);
        const char* order;
    };
    // In the expected strings the types are 0 build, 1 predecimate, 2 decimate, 3 light and 4
    // texture. A decimate task is added without a coord and lists as x 0.
    const Case cases[] = {
        {"older texture before newer build",
         [](TaskQueue* q) {
             q->Add(TASK_BUILD, 3, {1, 0});
             q->Add(TASK_TEXTURE, 2, {2, 0});
             q->Add(TASK_TEXTURE, 2, {3, 0});
         },
         "4@2:2 4@2:3 0@3:1 "},
        {"one stamp: build, predecimate, decimate, light, texture",
         [](TaskQueue* q) {
             q->Add(TASK_TEXTURE, 5, {4, 0});
             q->Add(TASK_LIGHT, 5, {3, 0});
             q->AddDecimate(TASK_DECIMATE, 5);
             q->Add(TASK_PREDECIMATE, 5, {1, 0});
             q->Add(TASK_BUILD, 5, {0, 0});
         },
         "0@5:0 1@5:1 2@5:0 3@5:3 4@5:4 "},
        {"a type's later stamps wait for the other types' current ones",
         [](TaskQueue* q) {
             // Build 1 runs first, but build 2 has to wait for texture 1, although it is by then
             // the head of the lower type.
             q->Add(TASK_BUILD, 1, {0, 0});
             q->Add(TASK_BUILD, 2, {1, 0});
             q->Add(TASK_TEXTURE, 1, {2, 0});
             q->Add(TASK_TEXTURE, 2, {3, 0});
         },
         "0@1:0 4@1:2 0@2:1 4@2:3 "},
        {"equal head stamps go to the lower type",
         [](TaskQueue* q) {
             q->Add(TASK_LIGHT, 7, {1, 0});
             q->Add(TASK_PREDECIMATE, 7, {2, 0});
         },
         "1@7:2 3@7:1 "},
    };
    for (const Case& c : cases) {
        TaskQueue queue;
        c.fill(&queue);
        EXPECT_EQ(Drain(&queue), c.order) << c.name;
        EXPECT_EQ(queue.CurrentStamp(), 0u) << c.name;
        EXPECT_EQ(queue.ActiveTask(), TASK_NONE) << c.name;
    }
}

TEST(TrnTaskQueue, AdvancesToTheNextTypeWithoutChoosingAgain) {
    TaskQueue queue;
    queue.Add(TASK_BUILD, 5, {0, 0});
    queue.Add(TASK_TEXTURE, 5, {1, 0});
    // Asking for the stamp or the type settles the choice. Until then a later Add can still change
    // it, as in the first case above, where texture 2 overtakes build 3.
    EXPECT_EQ(queue.CurrentStamp(), 5u);
    EXPECT_EQ(queue.ActiveTask(), TASK_BUILD);
    // An older task added meanwhile waits until stamp 5's texture task has run.
    queue.Add(TASK_LIGHT, 4, {2, 0});
    queue.PopHead(TASK_BUILD);
    EXPECT_EQ(queue.ActiveTask(), TASK_TEXTURE);
    EXPECT_EQ(queue.CurrentStamp(), 5u);
    queue.PopHead(TASK_TEXTURE);
    EXPECT_EQ(queue.ActiveTask(), TASK_LIGHT);
    EXPECT_EQ(queue.CurrentStamp(), 4u);
    queue.PopHead(TASK_LIGHT);
    EXPECT_EQ(queue.ActiveTask(), TASK_NONE);
    EXPECT_EQ(queue.CurrentStamp(), 0u);
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(TrnTaskQueue, RemoveAtDropsEveryTaskOfACoordAndAdvancesOnlyTheActiveType) {
    TaskQueue queue;
    queue.Add(TASK_BUILD, 1, {1, 1});
    queue.Add(TASK_BUILD, 1, {2, 1});
    // A second build task at the same coord is kept, not merged, so the removal below has two to
    // find.
    queue.Add(TASK_BUILD, 1, {1, 1});
    queue.Add(TASK_TEXTURE, 1, {1, 1});
    queue.Add(TASK_TEXTURE, 1, {3, 1});
    EXPECT_EQ(queue.CurrentStamp(), 1u);
    ASSERT_EQ(queue.ActiveTask(), TASK_BUILD);

    // Texture is only waiting here, so removing its head leaves build active.
    queue.RemoveAt(TASK_TEXTURE, {1, 1});
    EXPECT_EQ(queue.ActiveTask(), TASK_BUILD);
    EXPECT_EQ(queue.Count(TASK_TEXTURE), 1u);
    EXPECT_EQ(queue.Head(TASK_TEXTURE)->coord.x, 3u);

    // Takes out the active head and the duplicate behind it, and leaves {2, 1}.
    queue.RemoveAt(TASK_BUILD, {1, 1});
    EXPECT_EQ(queue.ActiveTask(), TASK_BUILD);
    EXPECT_EQ(queue.Count(TASK_BUILD), 1u);
    // This empties the active type's list, so the queue moves on to texture without a PopHead.
    queue.RemoveAt(TASK_BUILD, {2, 1});
    EXPECT_EQ(queue.ActiveTask(), TASK_TEXTURE);
    EXPECT_EQ(queue.Count(), 1u);
    queue.RemoveAt(TASK_TEXTURE, {3, 1});
    EXPECT_EQ(queue.ActiveTask(), TASK_NONE);
    EXPECT_EQ(queue.CurrentStamp(), 0u);
}

// A new task must begin with its progress fields at zero, whichever of the two calls adds it.
TEST(TrnTaskQueue, NewTasksStartAtPhaseZero) {
    TaskQueue queue;
    queue.Add(TASK_TEXTURE, 9, {5, 6});
    queue.AddDecimate(TASK_DECIMATE, 9);
    const Task* texture = queue.Head(TASK_TEXTURE);
    EXPECT_EQ(texture->stamp, 9u);
    EXPECT_EQ(texture->coord.x, 5u);
    EXPECT_EQ(texture->coord.y, 6u);
    EXPECT_EQ(texture->phase, 0u);
    EXPECT_EQ(texture->step, 0u);
    EXPECT_EQ(queue.Head(TASK_DECIMATE)->phase, 0u);
    // Tasks still queued go back to their pools with the queue.
}

TEST(TrnTaskQueueDeath, MisusedTypesAreAssertions) {
    TaskQueue queue;
    // EXPECT_DEATH runs the call in a child process, so this queue stays empty. The texts are
    // matched against the child's error output and must follow any change to the assertions.
    EXPECT_DEATH(queue.Add(TASK_DECIMATE, 1, {0, 0}), "No valid case for switch variable 'taskType'");
    EXPECT_DEATH(queue.AddDecimate(TASK_BUILD, 1), "taskType == TASK_DECIMATE");
}

}  // namespace
