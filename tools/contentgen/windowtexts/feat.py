"""The feat board: the boards' descriptions, the categories' pages, the rank and detail lines."""
ROWS = [(31700 + board, "The finest feats of the %s." % name) for board, name in enumerate([
    "arena", "outposts' parties", "cartographers", "guild halls", "random battles", "hero battles",
    "tournaments", "codex arena", "alliance battles", "fort defenders", "challenge missions", "elite areas",
    "seasons"])] + [
    (31715, "Best scores"),
    (31843, "This week"),
    (58890, "Your guild"),
    (32232, "The best scores of all time"),
    (32233, "The best scores of this week"),
    (58891, "The best scores of your guild"),
    (27505, "%num1%."),
    (34034, "%str1%, %str2% with %num1%"),
]
