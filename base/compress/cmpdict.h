// The dictionary coder: literals and back-references, written block by block
// with prefix codes. The window mode refers back into the output (up to 32768
// bytes); the delta mode can also copy from an older version of the data at
// a position predicted by a running cursor.
#pragma once

#include <cstdint>

#include "base/compress/cmpio.h"

const unsigned CMP_MODE_BITS = 4;
const unsigned CMP_MODE_WINDOW = 0;
const unsigned CMP_MODE_DELTA = 1;

// Bodies behind the mode field.
void CmpDictEncodeWindow(CmpBitWriter* writer, const void* source, unsigned sourceBytes);
void CmpDictEncodeDelta(CmpBitWriter* writer, const void* source, unsigned sourceBytes, const void* oldData,
                        unsigned oldBytes);

// False on corrupt data; the output then holds what was produced so far.
bool CmpDictDecodeWindow(void* output, unsigned outputBytes, CmpBitReader* reader);
bool CmpDictDecodeDelta(void* output, unsigned outputBytes, CmpBitReader* reader, const void* oldData,
                        unsigned oldBytes);
