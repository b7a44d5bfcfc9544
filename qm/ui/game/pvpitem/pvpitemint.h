// Whether the account has unlocked a PvP upgrade.
#pragma once

// An unlock index past the table is an assertion; bits the account's record
// does not reach are locked.
bool PvpItemUnlockIsLocked(unsigned unlockIndex);
