"""The world view's and its map info window's texts, and the names and
descriptions of the outposts it shows (texts.py)."""

ROWS = [
    (687, "Travel"),
    (688, "%str1%"),
    (689, "Observing"),
    (692, "Held by %str1%"),
    (693, "Not held by an alliance"),
    (694, "%str1%: %num1%"),
    (697, "Ports"),
    (698, "Click a place to travel there."),
    (99690, "Harrow Quay"),
    (99691, "A quay of grey stone where the river boats put in."),
    (99692, "A crossing of the meadow roads, where travellers meet."),
]
