// The expansion tests' archive: the file client's, made the default archive
// too, since the model system and the map core write the streams they
// expand into the default archive, as the game's one archive is.
#pragma once

#include "net/filecli/tests/fctest.h"

class DnBloatArchive : public FileCliTest {
public:
    void SetUp() override {
        FileCliTest::SetUp();
        FileArchiveSetDefault(m_archive);
    }
};
