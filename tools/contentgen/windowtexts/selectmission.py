"""The mission selection dialog: its title, the forces' panel, the random
row, and the second mission the gathering outpost offers with the option of
the forces met there."""

ROWS = [
    (836, "Choose a Mission"),
    # The forces' panel: its label, the random item and its description.
    (837, "Opponents:"),
    (838, "Random"),
    (839, "Meet any of the forces below, chosen at random."),
    # The row standing for a random pick of the missions.
    (840, "Set out for one of the missions below, chosen at random."),
    (841, "Random Mission"),
    # The gathering outpost's second mission and the forces met there.
    (99720, "Ashen Ford"),
    (99721, "Hold the ford against the raiders until the bridge is rebuilt."),
    (99722, "Ford Raiders"),
    (99723, "Raiders on foot who hold the far bank."),
]
