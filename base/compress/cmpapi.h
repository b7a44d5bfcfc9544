// Whole-buffer compression. A stored buffer is raw when its size equals the
// uncompressed size and a compressed stream when it is smaller; the reader
// always knows the uncompressed size from elsewhere.
#pragma once

// The output holds at least sourceBytes and overlaps no input. Old data (a
// previous version of the source) enables delta coding when the two sizes are
// within a factor of two. On return *outputBytes is the compressed size (a
// multiple of 4, at most sourceBytes - 4) or sourceBytes for a raw copy.
// flags must be 0.
void CmpCompress(void* output, unsigned* outputBytes, const void* source, unsigned sourceBytes,
                 const void* oldSource, unsigned oldBytes, unsigned flags = 0);

// Fills exactly outputBytes; false (and a log line) on corrupt data, after
// which the output's contents are undefined. A delta stream needs the old
// data it was made against.
bool CmpDecompress(void* output, unsigned outputBytes, const void* compressed, unsigned compressedBytes,
                   const void* oldSource = nullptr, unsigned oldBytes = 0);
