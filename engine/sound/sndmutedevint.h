// The mute device's scratch buffer, for tests.
#pragma once

unsigned SndMuteDeviceScratchBytes();
