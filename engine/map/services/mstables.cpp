/*
 * Holds the tables in one static, reached through two accessors.
 */
#include "engine/map/services/mstables.h"

namespace {

MsTables s_tables;

}  // namespace

MsTables& MsTablesWrite() {
    return s_tables;
}

const MsTables& MsTablesGet() {
    return s_tables;
}
