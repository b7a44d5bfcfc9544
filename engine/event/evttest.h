// What the event system offers tests.
#pragma once

// Contexts alive, and a fresh start once all are gone (the quit flag,
// rate, quit callback and input state). In manual mode the scheduler is not
// added as an idle procedure, so a test calls EventSchedulerRun itself, with
// worker numbers from EVENT_TEST_WORKER.
const unsigned EVENT_TEST_WORKER = 100;
unsigned EventTestContextCount();
void EventTestReset();
void EventTestSetManualScheduler(bool manual);
void EventTestResetInput();
// Called with what each scheduler run lets its worker sleep (null: none).
void EventTestSetWishProc(void (*proc)(unsigned worker, unsigned wish));
