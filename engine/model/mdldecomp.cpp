// The expansion of a model file's stored form into its bloated streams. The
// stored form's codecs are not in the tree yet: a file whose bloated stream is
// missing stays unreadable, and its models draw the placeholder.
#include "base/rtl/log.h"
#include "engine/model/mdlpriv.h"

bool MdlDecompBloat(unsigned fileId, unsigned bytes, const void* data) {
    (void)bytes;
    (void)data;
    LogPrintf(LOG_WARNING, L"Model: the stored form of %#08x cannot be expanded yet", fileId);
    return false;
}
