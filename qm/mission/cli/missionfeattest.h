// The feat cache's clock, moved by its tests (null: the program's clock).
#pragma once

using FMissionFeatClock = unsigned (*)();
void MissionCliFeatTestSetClock(FMissionFeatClock clock);
