// Shared by the material tests: stand-in textures and a reader of the log.
#pragma once

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grtexturei.h"

// A small ready texture; a test may hold its readiness back.
inline HGrTexture MakeTexture() {
    return GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, 0);
}

inline CIGrTexture2dData* TextureOf(HGrTexture texture) {
    return static_cast<CIGrTexture2dData*>(IGrTextureFromHandle(texture));
}

class LogReader {
public:
    LogReader() : m_queue(LogQueueCreate(0)) {}
    ~LogReader() { LogQueueDestroy(m_queue); }
    // The messages since the last call, narrowed.
    std::vector<std::string> Take() {
        std::vector<std::string> lines;
        int severity;
        while (const wchar_t* text = LogQueueGet(m_queue, &severity)) {
            std::string line;
            for (const wchar_t* p = text; *p; ++p)
                line += (char)*p;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

private:
    LogQueue* m_queue;
};

// All passes of a material's shader at one capacity, as the back-end asks for them.
inline std::vector<std::vector<GrStageDef>> MaterialPasses(HGrMaterial material, unsigned capacity,
                                                           unsigned* result = nullptr) {
    GrMaterialRenderInfo info;
    GrMaterialGetRenderInfo(material, &info);
    std::vector<std::vector<GrStageDef>> passes;
    std::vector<unsigned> counts;
    for (unsigned pass = 0; pass < 32; ++pass) {
        counts.push_back(capacity);
        std::vector<GrStageDef> stages(capacity);
        uint32_t flags;
        bool last = false;
        const unsigned got = DdiProgramGetPass(info.shaderId, pass, &flags, counts.data(), stages.data(), &last);
        if (result)
            *result = got;
        stages.resize(counts[pass]);
        passes.push_back(stages);
        if (last)
            break;
    }
    return passes;
}
