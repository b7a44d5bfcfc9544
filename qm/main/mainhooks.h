// The tables of hooks that modules of the UI ask of the program, besides the
// UI's own (mainui.h): the options pages' settings of the map and the agent
// views, the network status light's latency, the loading screen's mission
// records, the tabards' pictures and the model views' model system.
#pragma once

void MainHooksInstall();
void MainHooksRemove();
