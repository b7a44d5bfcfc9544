"""The skill lists' texts: the group headers and titles of the eight sort
methods, the detail rows' status marks, and the sort, view and sealed-deck
menus' labels and tips."""

ROWS = [
    # A group's header: its title and how many skills it holds.
    (59833, "%str1% (%num1%)"),
    # Group titles by sort method.
    (886, "No attribute"),
    (888, "Core skills"),
    (892, "No cost"),
    (58915, "%num1% adrenaline"),
    (58916, "%num1% energy"),
    (58917, "No recharge"),
    (58918, "Never recharges"),
    (58919, "%num1% second recharge"),
    (58920, "Instant"),
    (58921, "%str1% second activation"),
    (59869, "Elite skills"),
    (59870, "Other skills"),
    (57818, "No profession"),
    (57819, "%str1%"),
    (57820, "%str1% (primary)"),
    (57821, "%str1%"),
    (57822, "%str1% (secondary)"),
    # A detail row's status marks, and its name beside one.
    (903, "Not yet unlocked"),
    (904, "Not available here"),
    (31485, "%str1% - %str2%"),
    # The sort menu.
    (901, "By attribute"),
    (57811, "Group the skills by attribute or title track"),
    (57812, "By campaign"),
    (57813, "Group the skills by the campaign that brings them"),
    (57814, "By cost"),
    (57815, "Group the skills by their energy or adrenaline cost"),
    (59867, "By elite"),
    (59868, "Show the elite skills apart from the others"),
    (57816, "By profession"),
    (57817, "Group the skills by profession"),
    (57823, "By recharge"),
    (57824, "Group the skills by recharge time"),
    (57825, "By type"),
    (57826, "Group the skills by type"),
    (57827, "By activation"),
    (57828, "Group the skills by activation time"),
    # The view menu.
    (57751, "Details"),
    (57752, "Show each skill with its name, costs and times"),
    (57753, "Large icons"),
    (57754, "Show the skills as large icons"),
    (57755, "Small icons"),
    (57756, "Show the skills as small icons"),
    # The sealed-deck menu.
    (89070, "Open a new deck"),
    (89071, "Draw a new sealed deck"),
    (89072, "Keep this deck"),
    (89073, "Keep the sealed deck you have"),
]
