"""The tips of the stand-in's map markers on the world map."""

ROWS = [
    (61201, "The Harbour Inn"), (61202, "The Purple Stone"), (61203, "The Beacon"),
]
