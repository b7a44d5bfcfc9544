// The private value of the key exchange: only this definition is in the
// product (see MsgConnDrawPrivate).
#include "base/os/win32/osrandom.h"
#include "net/msg/msgconnint.h"

void MsgConnDrawPrivate(unsigned bytes, void* buffer) {
    OsRandomFill(buffer, bytes);
}
