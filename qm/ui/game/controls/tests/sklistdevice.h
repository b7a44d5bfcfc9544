// The skill list tests' cursors on a quiet recording device: the group
// headers' text buttons set cursors, which need one.
#pragma once

void SkillListTestCursorsStart();
void SkillListTestCursorsStop();
