// The model tests' fixture, beside the recording back-end.
#include "qm/ui/char/tests/uimodeltest.h"

#include "engine/gr/tests/grrecorder.h"

namespace uimodeltest {

void ModelFixture::SetUp() {
    ASSERT_TRUE(mdltest::DefaultArchive());
    m_dev = CreateQuietDevice();
    s_script = &m_script;
    UiModelSysSet(&FAKE);
}

void ModelFixture::TearDown() {
    UiModelSysSet(nullptr);
    s_script = nullptr;
    GrDeviceClose(m_dev);
    Recorder::Reset();
}

}  // namespace uimodeltest
