// What the transform stacks offer tests.
#pragma once

// The stacks as at start (the snapshot cache is left alone).
void GrTransformTestReset();
// The index of the current slot and the push level of a stack.
unsigned GrTransformTestSlot(unsigned transform);
unsigned GrTransformTestLevel(unsigned transform);
