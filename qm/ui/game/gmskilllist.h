// The skill lists in the game view: what the lists ask of the view (whether
// a skill may be used here, the type's name, the skill's tip) and their
// memory of open groups made afresh for each map.
#pragma once

// The view starts on a map: the lists' hooks installed, the groups'
// states forgotten and read again from the characters' attributes.
void GmSkillListViewStart();
