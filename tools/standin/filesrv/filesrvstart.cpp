// What a file server offers a client at its start: the client's own program
// file id (so no update is fetched), a dependency table and the files it
// lists.
#include "tools/standin/filesrv/filesrv.h"

namespace standin {

namespace {

void Put32(Bytes* bytes, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i)
        bytes->push_back((uint8_t)(value >> (8 * i)));
}

}  // namespace

Bytes FileSrvDependencyTable(const std::vector<FileSrvTableEntry>& entries) {
    Bytes bytes(4, 0);
    for (const FileSrvTableEntry& entry : entries) {
        Put32(&bytes, entry.fileId);
        Put32(&bytes, entry.baseId);
        for (uint32_t dep : entry.deps)
            Put32(&bytes, dep);
        Put32(&bytes, 0);
    }
    return bytes;
}

FileSrvOptions FileSrvStartOptions() {
    FileSrvOptions options;
    options.programFileId = FILESRV_CLIENT_PROGRAM_FILE_ID;
    options.depFileId = FILESRV_START_TABLE_FILE_ID;
    return options;
}

void FileSrvServeStart(FileServer* server) {
    std::vector<FileSrvTableEntry> entries;
    for (uint32_t i = 0; i < FILESRV_START_FILES; ++i) {
        const uint32_t fileId = FILESRV_START_FIRST_FILE_ID + i;
        Bytes data(512 * (i + 1));
        for (size_t k = 0; k < data.size(); ++k)
            data[k] = (uint8_t)(k * 7 + i);
        server->Serve(fileId, data);
        entries.push_back({fileId, FILESRV_START_FIRST_BASE_ID + i, {}});
    }
    server->Serve(FILESRV_START_TABLE_FILE_ID, FileSrvDependencyTable(entries));
}

}  // namespace standin
