"""The quest log's texts: its title, list and detail captions, the abandon
button with its confirmation and tips, the entries' and groups' names and the
detail page's place line."""

ROWS = [
    (1116, "Quest Log"),
    (1117, "Abandon"),
    (1118, "Abandon this quest?"),
    (1119, "Quests can be abandoned only in an outpost."),
    (1120, "Quests"),
    (1121, "%str1% (new)"),
    (1122, "Mission objectives"),
    (1123, "Mission: %str1%"),
    (1124, "Primary quests"),
    (1125, "%str1%"),
    (1126, "Place: %str1%"),
    (1127, "Place: %str1%, %str2%"),
    (1128, "Details"),
    (71288, "%str1% (chapter)"),
    (73947, "This quest cannot be abandoned."),
]
