// What the performance counters offer tests.
#pragma once

// The counters and history as at start, stamped now.
void GrPerfTestReset();
