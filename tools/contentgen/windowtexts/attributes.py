"""The attributes window's texts: its title and page tabs, the experience bar
and its tip, the statistics' labels and tips, the factions' bars and tips,
the account page's lines, and the attribute list's names, descriptions
and tips."""
ROWS = [
    (706, "Attributes"),
    (27539, "Factions"),
    (27540, "Titles"),
    (61659, "Account"),
    (776, "%num1% XP"),
    (774, "%num1% XP to the next level"),
    (775, "%num1% XP to the next skill point"),
    (768, "Level %num1%"),
    (769, "Your character's level"),
    (772, "Sunstones: %num1%"),
    (773, "%num1% more of %num2% to find"),
    (31262, "%num1% / %num2%"),
    (695, "Wardens of the Vale: %num1% earned in all"),
    (696, "Ashen Court: %num1% earned in all"),
    (27708, "Balance: %num1% earned in all"),
    (95124, "Tidecallers: %num1% earned in all"),
    (59946, "Your account's standing is shown here."),
    (59947, "Account: %str1%"),
    (707, "%str1%: %num2%"),
    (708, "%str1%: %num2% (%num1% bought with points)"),
    (709, "Lower %str1% from %num2% to %num3%: returns %num1% points"),
    (710, "Points come back only in an outpost."),
    (711, "Raise %str1% from %num2% to %num3%: costs %num1% points"),
    (712, "%str1% needs %num1% more points."),
]

# The attributes' names (99600 + attribute) and descriptions (99400 + attribute).
ATTRIB_NAMES = [
    "Emberweaving", "Frostbinding", "Stoneshaping", "Galecalling", "Lore of Ash",
    "Bladework", "Shieldcraft", "Fieldmending", "Vigil", "Bowcraft",
    "Beastbond", "Trailcraft", "Hexing", "Gravecraft", "Bloodrites",
    "Mindthread", "Glamour", "Lucidity", "Tideweaving", "Warding",
]
ROWS += [(99600 + a, ATTRIB_NAMES[a] if a < len(ATTRIB_NAMES) else "Discipline %d" % a) for a in range(51)]
ROWS += [(99400 + a, "Each rank of %s strengthens the skills that draw on it." %
          (ATTRIB_NAMES[a] if a < len(ATTRIB_NAMES) else "Discipline %d" % a)) for a in range(51)]

# The titles page: the bar's points, the tiers, the tips; the stand-in's
# titles' names (99300 + title) and descriptions (99350 + title), and its
# tiers' names (99200 + tier).
ROWS += [
    (7, "\n"),
    (32924, "%num1% of %num2%"),
    (33145, "%num1%.%num2%"),
    (30909, "%str1%"),
    (27531, "%str1%, the highest tier of %str2%"),
    (32619, "Shown with your name from %str1% on."),
]
TITLE_NAMES = {5: "Cartographer", 9: "Lorekeeper", 12: "Tidewalker", 20: "Founder"}
ROWS += [(99300 + t, name + ": %str1%") for t, name in TITLE_NAMES.items()]
ROWS += [(99350 + t, "Next: %str1% at %str2% points.") for t in TITLE_NAMES]
ROWS += [(99200 + tier, name) for tier, name in
         {1: "Wanderer", 2: "Pathfinder", 3: "Trailblazer", 5: "Keeper"}.items()]
