#include "qm/const/constattrib.h"

#include "qm/const/constchar.h"
#include "qm/const/constint.h"

namespace {

// Each attribute's text follows its block's first id.
const unsigned TEXT_NAMES = 99600, TEXT_DESCS = 99400;

}  // namespace

unsigned ConstAttribGetNameText(unsigned attribute) {
    ASSERT(attribute < CHAR_ATTRIBS);
    return TEXT_NAMES + attribute;
}

unsigned ConstAttribGetDescText(unsigned attribute) {
    ASSERT(attribute < CHAR_ATTRIBS);
    return TEXT_DESCS + attribute;
}
