// What the mute device offers tests: its scratch buffer.
#pragma once

unsigned SndMuteDeviceScratchBytes();
