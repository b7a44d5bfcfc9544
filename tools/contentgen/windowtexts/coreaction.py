"""The action menu's lines: the world actions on a target, the call to the
party and the line of an empty menu."""

ROWS = [
    (38887, "Attack"),
    (38888, "Call target"),
    (38889, "No actions"),
    (38890, "Go to"),
    (38891, "Walk there"),
    (38892, "Talk"),
    (38893, "Pick up"),
    (38894, "Trade"),
    (38895, "Use"),
]
