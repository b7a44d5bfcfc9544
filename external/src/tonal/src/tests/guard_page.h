// Memory with an inaccessible page at one edge, so that a read or write one
// byte past its end (or before its start) stops the test program at once:
// the model for every test of code that walks data it did not make.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace guardpage {

enum class Edge { END, START };

// `bytes` bytes flush against the inaccessible page; Free takes the block back.
inline uint8_t* Alloc(size_t bytes, Edge edge = Edge::END) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    const size_t pages = (bytes + page - 1) / page;
    auto* base =
        static_cast<uint8_t*>(VirtualAlloc(nullptr, (pages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base)
        return nullptr;
    DWORD old;
    if (edge == Edge::START) {
        VirtualProtect(base, page, PAGE_NOACCESS, &old);
        return base + page;
    }
    VirtualProtect(base + pages * page, page, PAGE_NOACCESS, &old);
    return base + pages * page - bytes;
}

inline void Free(void* block) {
    MEMORY_BASIC_INFORMATION info;
    if (block && VirtualQuery(block, &info, sizeof(info)))
        VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
}

// A block for the length of a scope.
class Bytes {
public:
    explicit Bytes(size_t bytes, Edge edge = Edge::END) : data_(Alloc(bytes, edge)), size_(bytes) {}
    ~Bytes() { Free(data_); }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* data_;
    size_t size_;
};

}  // namespace guardpage
