// The files of the content generator's small map parts (tools/contentgen/
// mappartsgen), written once per test program; for the tests of the map's
// visibility, water, shore, occluder and cube-map parts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace mspartsgen {

// Empty when the generator could not run or did not write the file.
inline const std::vector<uint8_t>& File(const std::string& name) {
    static std::map<std::string, std::vector<uint8_t>>* s_files;
    if (!s_files) {
        s_files = new std::map<std::string, std::vector<uint8_t>>;
        HostFolder host("map-parts");
        if (host.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/mappartsgen' --out '" +
                         host.Unix("") + "' >'" + host.Unix("gen.log") + "' 2>&1 && ls '" + host.Unix("") + "' >'" +
                         host.Unix("files.txt") + "'",
                     120000)) {
            const std::vector<uint8_t> list = host.Read("files.txt");
            std::string file;
            for (uint8_t c : list) {
                if (c != '\n') {
                    file += (char)c;
                } else if (!file.empty()) {
                    (*s_files)[file] = host.Read(file);
                    file.clear();
                }
            }
        }
    }
    return (*s_files)[name];
}

}  // namespace mspartsgen
