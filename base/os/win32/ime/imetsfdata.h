// The data object the text store hands out for a range of its text: one
// format, UTF-16 text in global memory.
#pragma once

#include <windows.h>
#include <objidl.h>

// Reference count 1; null when memory runs out.
IDataObject* TsfDataObjectCreate(const wchar_t text[], unsigned count);
