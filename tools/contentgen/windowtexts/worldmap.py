"""The world map window's title."""

ROWS = [
    (699, "World Map"),
]
