// What the download module's way to the file client offers tests.
#pragma once

#include "qm/download/dnfcint.h"

// Null: the file client.
void DownloadTestSetFileCli(const DnFileCli* fileCli);
