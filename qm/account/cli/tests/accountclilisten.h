// The store's notifications as a test hears them (apart from the system's
// header, which also names FrameRect).
#pragma once

#include <utility>
#include <vector>

using Heard_t = std::vector<std::pair<unsigned, unsigned>>;
Heard_t& Heard();  // (id, parameter) in order
bool ListenStart(unsigned firstId, unsigned lastId);
void ListenStop();
