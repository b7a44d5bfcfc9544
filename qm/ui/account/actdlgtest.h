// Seams of the account dialogs (actdlg*.cpp) for their tests alone.
#pragma once

#include "qm/net/cli/netcliapi.h"

// Where the choose-account dialog takes the game accounts from (null: the
// login library, through the network client).
using FActGameAccounts = bool (*)(NetCliGameAccountList* out);
void ActDlgChooseAcctSetSource(FActGameAccounts source);
