/*
 * Keeps the published source in one static pointer and forwards level queries to it; without one,
 * out is left unwritten.
 */
#include "engine/map/services/msvis.h"

#include "base/os/win32/core/ederror.h"

namespace {

FMsVisSource s_source;

}  // namespace

FMsVisSource MsVisSetSource(FMsVisSource source) {
    const FMsVisSource before = s_source;
    s_source = source;
    return before;
}

bool MsVisGetLevel(unsigned type, unsigned level, MsVisLevel* out) {
    ASSERT(type < MS_VIS_TYPES && level < MS_VIS_LEVELS);
    return s_source && s_source(type, level, out);
}
