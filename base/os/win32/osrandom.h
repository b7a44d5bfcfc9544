// The operating system's random generator, for key material.
#pragma once

void OsRandomFill(void* buffer, unsigned bytes);
