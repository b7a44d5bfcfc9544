// Must not build: the product offers no way to choose the private value of
// its key exchange, which would make every exchange predictable.
#include "net/msg/msgconn.h"

void MsgConnSetKeyRandomProc(void (*proc)(unsigned bytes, void* buffer));

int main() {
    MsgConnSetKeyRandomProc(nullptr);
    return 0;
}
