"""Texts whose ids several windows share, each worded so that it reads right
in every window that shows it: the stylist's notices and its apply button,
the refusal naming a player who cannot take part (the error boxes' code 235),
and the select screen's purchase banner, whose lines are ids of its own."""

ROWS = [
    (87738, "%str1% cannot take part now."),
    (87739, "You have no stylist visits left."),
    (87740, "Apply"),
    (87741, "You have no visit left for this change."),
    # The purchase banner's two lines, before the offer is known and once it is.
    (87745, "More character slots"),
    (87746, "Make room for another character."),
    (87747, "More character slots are on offer"),
    (87748, "Buy one now."),
]
