"""Forming a party in an outpost: the invite row, the mode switch, the ready
switch, the start button, its short-party dialog and the join panel."""

ROWS = [
    # The invite button.
    (68602, "Invite"),
    # The party's two modes, on their buttons and beside them.
    (64897, "Normal"),
    (61769, "Hard"),
    # The ready switch of the player's own line.
    (65933, "Ready"),
    (68603, "Not ready"),
    # The start button by the mission's kind.
    (31437, "Start"),
    (31436, "Set out"),
    (36701, "Enter the arena"),
    (1214, "Choose a mission"),
    (61767, "Start the match"),
    (61768, "Start the trial"),
    # A leader starting with fewer members than the mission is made for.
    (1223, "%str1% is made for a party of %num1%. Start with %num2%?"),
    # The join panel's buttons.
    (1219, "Accept"),
    (1220, "Decline"),
]
