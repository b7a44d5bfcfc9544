// What the device's render offers tests.
#pragma once

// The minimum depths kept between calls are forgotten.
void GrDeviceRenderTestReset();
