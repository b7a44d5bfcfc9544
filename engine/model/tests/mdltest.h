// Shared by the model tests: the test models written by the content
// generator (once per run, into a host folder), their chunks, and the log
// lines the model system writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/log.h"
#include "engine/model/mdlpriv.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace mdltest {

// The generator's named values (tools/contentgen/models.py).
const uint32_t LINK_KEY = 0x1001;
const uint32_t HAND_KEY = 0x2002;
const uint32_t COLOR_HASH = 0xC010;
const unsigned MINIMAL_FILE_ID = 0x10001;
const unsigned RICH_FILE_ID = 0x10002;

struct Generated {
    HostFolder folder{"qm-model-tests"};
    bool ok = false;
    std::vector<uint8_t> minimal, rich, collision, archive;

    std::wstring Path(const char name[]) const {
        const std::string win = folder.Win(name);
        return std::wstring(win.begin(), win.end());
    }
};

// Runs the generators once: the model files and the content archive.
inline Generated& Models() {
    static Generated* s_generated = [] {
        W9xInstall();  // files open and read on the executive's workers
        Generated* g = new Generated;
        const std::string script = "python3 '" + std::string(QM_SOURCE_DIR) +
                                   "/tools/contentgen/modelgen' --out-dir '" + g->folder.Unix("") + "' > '" +
                                   g->folder.Unix("gen.log") + "' 2>&1 && python3 '" + std::string(QM_SOURCE_DIR) +
                                   "/tools/contentgen/contentgen' --out '" + g->folder.Unix("Qm.dat") + "' --cache '" +
                                   HostFolder::KeptPath("contentgen") + "' >> '" +
                                   g->folder.Unix("gen.log") + "' 2>&1";
        g->ok = g->folder.Run(script);
        g->minimal = g->folder.Read("minimal.mdl");
        g->rich = g->folder.Read("rich.mdl");
        g->collision = g->folder.Read("rich.col");
        g->archive = g->folder.Read("Qm.dat");
        g->ok = g->ok && !g->minimal.empty() && !g->rich.empty() && !g->archive.empty();
        return g;
    }();
    return *s_generated;
}

// The generated content archive as the default archive, for the rest of the run;
// writable, as stored models bloat into it.
inline bool DefaultArchive() {
    static bool s_open = [] {
        Generated& g = Models();
        unsigned error = 0;
        HArchive archive = g.ok ? FileArchiveOpen(g.Path("Qm.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error) : nullptr;
        if (archive)
            FileArchiveSetDefault(archive);
        return archive != nullptr;
    }();
    return s_open;
}

// A chunk of a container in the file's bytes: its offset and size.
inline bool FindChunk(const std::vector<uint8_t>& file, uint32_t id, size_t* offset, size_t* size) {
    for (size_t at = 5; at + 8 <= file.size();) {
        const uint32_t bytes = LeGet32(&file[at + 4]);
        if (LeGet32(&file[at]) == id) {
            *offset = at + 8;
            *size = bytes;
            return true;
        }
        at += 8 + (size_t)bytes;
    }
    return false;
}

inline std::vector<uint8_t> ChunkOf(const std::vector<uint8_t>& file, uint32_t id) {
    size_t offset = 0, size = 0;
    EXPECT_TRUE(FindChunk(file, id, &offset, &size)) << id;
    return std::vector<uint8_t>(file.begin() + (ptrdiff_t)offset, file.begin() + (ptrdiff_t)(offset + size));
}

// The file with one chunk's contents replaced.
inline std::vector<uint8_t> WithChunk(const std::vector<uint8_t>& file, uint32_t id,
                                      const std::vector<uint8_t>& data) {
    size_t offset = 0, size = 0;
    EXPECT_TRUE(FindChunk(file, id, &offset, &size));
    std::vector<uint8_t> out(file.begin(), file.begin() + (ptrdiff_t)(offset - 4));
    uint8_t length[4];
    LePut32(length, (uint32_t)data.size());
    out.insert(out.end(), length, length + 4);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), file.begin() + (ptrdiff_t)(offset + size), file.end());
    return out;
}

// Where the run of little-endian words first stands in the bytes (their size when nowhere).
inline size_t FindWords(const std::vector<uint8_t>& bytes, std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> run;
    for (uint32_t w : words)
        run.insert(run.end(), {(uint8_t)w, (uint8_t)(w >> 8), (uint8_t)(w >> 16), (uint8_t)(w >> 24)});
    return (size_t)(std::search(bytes.begin(), bytes.end(), run.begin(), run.end()) - bytes.begin());
}

// The rich model with its four attach points on bone 0 (which rises 10 over
// a second), written under the name; false when it cannot be written.
inline bool WriteRichWithPointsOnBone0(const char name[]) {
    std::vector<uint8_t> file = Models().folder.Read("rich.mdl");
    std::vector<uint8_t> chunk = ChunkOf(file, MODEL_CHUNK_SKELETON);
    LePut32(&chunk[88 + 32 + 96 + 12], 4 << 8);  // bone 0's flags
    file = WithChunk(file, MODEL_CHUNK_SKELETON, chunk);
    return Models().folder.Write(name, file.data(), file.size());
}

// Every line logged since the last Take.
class CLogLines {
public:
    static CLogLines& Get() {
        static CLogLines* s_lines = [] {
            CLogLines* lines = new CLogLines;
            LogAddHandler([](int, const wchar_t text[]) {
                std::lock_guard<std::mutex> lock(Get().m_lock);
                Get().m_lines.push_back(text);
            });
            return lines;
        }();
        return *s_lines;
    }
    std::vector<std::wstring> Take() {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<std::wstring> lines;
        lines.swap(m_lines);
        return lines;
    }
    size_t Count(const std::wstring& text) {
        size_t n = 0;
        for (const std::wstring& line : Take())
            n += line.find(text) != std::wstring::npos;
        return n;
    }

private:
    std::mutex m_lock;
    std::vector<std::wstring> m_lines;
};

// Drops every record left unused so that the next load reads its file again.
inline void ForgetRecords() {
    ModelFileDestroyUnused();
}

}  // namespace mdltest
