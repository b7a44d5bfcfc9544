// The tests' OS layer: the sky and the clouds open their texture files through it.
#include <gtest/gtest.h>

#include "base/os/win32/exe/w9x/w9xthread.h"

namespace {

class FileLayer : public testing::Environment {
public:
    void SetUp() override { W9xInstall(); }
};

testing::Environment* const s_fileLayer = testing::AddGlobalTestEnvironment(new FileLayer);

}  // namespace
