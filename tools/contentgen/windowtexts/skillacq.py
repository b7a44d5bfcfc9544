"""The skill acquisition dialogs' texts: capturing a skill from defeated
bosses, placing an acquired skill on the bar, and learning from a tome."""

ROWS = [
    # Capture.
    (860, "Capture a skill"),
    (861, "You have defeated:"),
    (863, "Capture"),
    (864, "Decline"),
    (865, "Choose a skill to capture."),
    (866, "You already know every skill these foes offer."),
    (867, "These foes have no skill to offer."),
    (868, "Skills: %str1% and %str2%"),
    (869, "Skills: %str1%"),
    (71304, "%str1% belongs to %str2%, which this account lacks."),
    # Place: the texts for an owned skill, then for one not owned.
    (870, "New skill"),
    (871, "You have learned a new skill."),
    (872, "Choose a slot of your bar for it."),
    (873, "You can put it on your bar later in an outpost."),
    (874, "Equip"),
    (875, "Later"),
    (56175, "Equip for now"),
    (56176, "You may use this skill for a while."),
    (56177, "Choose a slot of your bar for it; it leaves when you do."),
    # Tome.
    (58763, "Learn"),
    (58764, "Choose a skill to learn from the tome."),
    (58898, "Elite %str1% skills"),
    (58899, "%str1% skills"),
]
