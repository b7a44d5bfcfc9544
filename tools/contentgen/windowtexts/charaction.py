"""The character action menu's actions on a named character (whisper, 443,
is the guild roster's row; rename, 445, the general table's)."""

ROWS = [
    (439, "Add %str1% to friends"),
    (440, "Remove %str1% from friends"),
    (441, "Ignore %str1%"),
    (442, "Stop ignoring %str1%"),
]
