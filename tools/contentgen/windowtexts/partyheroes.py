"""The add-hero list under the player's own line in an outpost."""

ROWS = [
    # The list's prompt, its first line.
    (50539, "Add a hero"),
]
