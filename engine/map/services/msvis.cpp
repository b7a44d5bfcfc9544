#include "engine/map/services/msvis.h"

#include "base/os/win32/core/ederror.h"

namespace {

FMsVisSource s_source;

}  // namespace

void MsVisSetSource(FMsVisSource source) {
    s_source = source;
}

bool MsVisGetLevel(unsigned type, unsigned level, MsVisLevel* out) {
    ASSERT(type < MS_VIS_TYPES && level < MS_VIS_LEVELS);
    return s_source && s_source(type, level, out);
}
