// File access lists.
#pragma once

// Called on files the self-update wrote. They keep the default security they
// inherit from the program's folder: a null access list would let any user
// replace the program that others run.
void OsFileAllowEveryone(const wchar_t path[]);
