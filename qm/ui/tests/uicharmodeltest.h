// What the character model tests share: the generator's test characters
// (tools/contentgen/uimodels.py), written once per run, and their named values.
#pragma once

#include <string>

#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace uicharmodeltest {

// Sequence indices in the full character (stance.mdl), ids ascending.
const unsigned SEQ_IDLE = 0, SEQ_PLAIN = 1, SEQ_BOW = 2, SEQ_SWORD = 3, SEQ_UNARMED = 4;
// The plain character (plain.mdl): the idle, then the plain stance; the bare one: the idle.
const unsigned PLAIN_SEQ_PLAIN = 1;

struct Characters {
    HostFolder folder{"qm-ui-characters"};
    bool ok = false;

    std::wstring Path(const char name[]) const {
        const std::string win = folder.Win(name);
        return std::wstring(win.begin(), win.end());
    }
};

inline Characters& Generated() {
    static Characters* s_characters = [] {
        Characters* c = new Characters;
        c->ok = c->folder.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/uigen' --out-dir '" +
                              c->folder.Unix("") + "' > '" + c->folder.Unix("gen.log") + "' 2>&1") &&
                !c->folder.Read("stance.mdl").empty();
        return c;
    }();
    return *s_characters;
}

}  // namespace uicharmodeltest
