// What the program heap offers tests.
#pragma once

// Fault injection for tests: the n-th allocation from now fails as if memory
// were exhausted (0 turns it off). Not for product code.
void ExeHeapTestFailAfter(unsigned n);
// As ExeHeapTestFailAfter, but the heap stays exhausted: every allocation from
// the n-th on fails.
void ExeHeapTestExhaustAfter(unsigned n);
// While on, every allocation gets pages of its own and ends where an
// inaccessible page begins, and a freed block's pages become inaccessible for
// good: a read or write past the end or after the free stops the program at
// once. Blocks from before keep their place in the heap. Address space is
// never reused (a few thousand blocks, then allocations come from the heap
// again): for stress runs, not for whole programs. Not for product code.
void ExeHeapTestGuardPages(bool on);
