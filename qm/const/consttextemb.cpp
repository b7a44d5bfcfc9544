/*
 * Finds a compiled-in narrow text by scanning a sparse id table from the top, with an empty string
 * for a valid id that has no row.
 */
#include "qm/const/consttextemb.h"

#include "base/os/win32/core/ederror.h"

namespace {

struct EmbText {
    unsigned id;
    const char* text;
};

const EmbText EMB_TEXTS[] = {
    {CONST_TEXT_EMB_ARCHIVE_OPEN_FAILED,
     "Unable To Open Archive File\n\nQuillmoor is unable to access its archive file %S. Please verify that this "
     "file is accessible and writeable, and that no other program is currently using it."},
    {CONST_TEXT_EMB_ALREADY_RUNNING,
     "Already Running\n\nQuillmoor is unable to start because another copy is already running on this computer, "
     "or because the application has insufficient rights to successfully detect whether another copy is already "
     "running on this computer."},
    {CONST_TEXT_EMB_INSTALL_FIRST, "Quillmoor"},
    {CONST_TEXT_EMB_PRODUCT_NAME, "Quillmoor"},
};

}  // namespace

const char* ConstTextEmbGet(unsigned id) {
    ASSERT(id < CONST_TEXT_EMB_COUNT);
    // The ids are compared, not used as indexes, so rows may stand in any order; of two with the
    // same id the first would win.
    for (const EmbText& text : EMB_TEXTS) {
        if (text.id == id)
            return text.text;
    }
    // Id 28, for example, passes the range check but has no row and ends here.
    return "";
}
