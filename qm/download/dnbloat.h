// Expansion ("bloating") of arrived files: each file is classified by its
// first bytes and expanded by the module that owns its kind into the form the
// game reads, before the file client's archive writer stores it.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "net/filecli/filecli.h"

enum EDnFileType : unsigned {
    DN_FILE_PLAIN = 0,            // anything else, or fewer than 4 bytes
    DN_FILE_TEXTURE = 1,          // "ATEX"
    DN_FILE_SERVER_MAP = 2,       // chunk container type 1: never sent to a client
    DN_FILE_MAP = 3,              // chunk container type 3
    DN_FILE_MODEL = 4,            // chunk container type 2
    DN_FILE_MODEL_2 = 5,          // chunk container type 5
    DN_FILE_TERRAIN_TEXTURE = 6,  // "ATTX"
    DN_FILE_CONTAINER_8 = 7,      // chunk container type 8, stored as it is
    DN_FILE_INVALID = 8,          // a chunk container of any other type
};

EDnFileType DnBloatGetType(unsigned bytes, const void* data);
// FILECLI_BLOAT_* flags: maps are expanded on the client context and may wait.
unsigned DnBloatClassify(unsigned bytes, const void* data);
// Sets *error when the file cannot be used. With a state pointer a texture is
// expanded a step per call, and a model of container type 5 in two calls,
// while *state stays non-null.
void DnBloatExpand(unsigned fileId, unsigned bytes, const void* data, bool* error, TArray<uint8_t>* newData,
                   void** state);
// What the download module installs in the file client.
const FileCliBloatProcs* DnBloatProcs();
