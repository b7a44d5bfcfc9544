"""The texts of the unlock pages of the vendor window (heroes, skills and the
account's features) and of the account name page."""

HEROES = [
    "Arlen Moss", "Bryn Hollow", "Cael Dunmore", "Dara Quill", "Edrin Vale", "Fenna Reed", "Gorrim Ash",
    "Hale Brightwater", "Isolde Fern", "Jory Thatch", "Kessa Marlow", "Lorin Pike", "Maren Holt", "Niall Crowe",
    "Orla Wren", "Perrin Stone", "Quenna Hart", "Rowan Tallis", "Sera Linden", "Tobin Frost", "Ulla Greave",
    "Varric Dale", "Wynne Ashgrove", "Yorin Sable", "Zella Brook", "Aldric Moor", "Briala Venn", "Corwin Hale",
    "Delphine Rook", "Esker Wynd", "Faelan Cross", "Gwenna Tor", "Hollis Fane", "Ilsa Morrow", "Jastin Reave",
    "Kaela Thorn", "Lysander Oak",
]

ROWS = [
    (36206, "Unlock Heroes"),
    (1077, "Unlock Skills"),
    (58765, "Account Name"),
    (54517, "Heroes you unlock join your account for good."),
    (1070, "Reward points: %num1%"),
    (56262, "%str1% (%str2%)"),
    (1076, "Unlocked"),
    (54516, "Costs %num1% points"),
    (54559, "%str1% is unlocked"),
    (35046, "Unlock"),
    (1078, "Unlock"),
    (1079, "Choose a profession, then a skill to unlock for your account."),
    (58902, "Skills of the %str1% to unlock"),
    (1074, "Costs %num1% %str1%"),
    (1075, "Costs %num1% points"),
    (1080, "Costs %num1% %str1%"),
    (1081, "Costs %num1% points"),
    (1065, "%num1% %str1%"),
    (1066, "Your account can still pay with %str1%."),
    (1067, "%str1% and %str2%"),
    (1068, "%str1%, %str2%"),
    (1069, "%str1% and %str2%"),
    (65690, "rune unlock"),
    (65691, "item unlock"),
    (65692, "upgrade unlock"),
    (65693, "skill unlock"),
    (65694, "elite skill unlock"),
    (58766, "Set Name"),
    (58767, "Choose the account's name among your characters' names."),
    (58768, "Type %str1% again to confirm:"),
    (58769, "Your account is now called %str1%."),
    (58770, "That name cannot be the account's name."),
    (63278, "In use"),
]
ROWS += [(65600 + hero, name) for hero, name in enumerate(HEROES, 1)]
ROWS += [(65650 + hero, "%s fights beside you once unlocked." % name) for hero, name in enumerate(HEROES, 1)]
