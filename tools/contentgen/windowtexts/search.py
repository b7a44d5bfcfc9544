"""The party search window's texts: its title lines, check boxes, buttons and
pages, the parties page's column titles, category names and group counts,
and a listing's leader, size, district, description and request marks."""

ROWS = [
    (52266, "Party Search"),
    # The title line: for a leader, for a member of a listed party, for one of an unlisted party.
    (52135, "Find a party to merge with, or list your own."),
    (57317, "Your party is listed by %str1%: %str2%"),
    (57764, "Your party is listed by %str1%."),
    (57318, "Only %str1% can list the party."),
    (57769, "Add your heroes to the party."),
    (57766, "Add henchmen to the party."),
    (57767, "Only %str1% can add henchmen."),
    (57829, "Show all languages"),
    (53637, "List my party"),
    (57316, "Describe your party"),
    # The buttons.
    (57765, "Add Henchman"),
    (57768, "Add Hero"),
    (1210, "Request"),
    (1211, "Withdraw"),
    (39926, "Whisper"),
    (77606, "Report"),
    # The pages.
    (52140, "Parties"),
    (52139, "Heroes"),
    (52138, "Henchmen"),
    # The categories 0..4 and their groups' headers (name, shown, total).
    (57782, "General"),
    (57784, "Missions"),
    (57785, "Quests"),
    (57786, "Trading"),
    (57833, "Guild"),
    (57884, "%str1% (%num1%)"),
    (57885, "%str1% (%num1% of %num2%)"),
    # The column titles.
    (47766, "Leader"),
    (47767, "Size"),
    (47768, "District"),
    (47769, "Description"),
    # A listing: the leader with the level, the size (fitting, at the limit,
    # past it; with a second count in the tooltip's and the row's forms).
    (1222, "%str2% (level %str1%)"),
    (52271, "%num1%/%num2%"),
    (57787, "%num1%/%num2% (+%num3%)"),
    (57788, "%num1%/%num2% +%num3%"),
    (52272, "%num1%/%num2% full"),
    (57789, "%num1%/%num2% full (+%num3%)"),
    (57790, "%num1%/%num2% full +%num3%"),
    (52273, "%num1%/%num2% over"),
    (57791, "%num1%/%num2% over (+%num3%)"),
    (57792, "%num1%/%num2% over +%num3%"),
    # The district: another's, this one; with the district's language.
    (52269, "District %num1%"),
    (52270, "District %num1% (here)"),
    (57761, "%str1% %num1%"),
    (57762, "%str1% %num1% (here)"),
    # The description, plain or seeking players.
    (57775, "%str1%"),
    (64056, "Seeking players %str1%"),
    (64057, "Seeking heroes %str1%"),
    (64898, "Your party seeks players %str1%"),
    # The request marks: the listing asked ours, ours asked it, both.
    (57770, "Asks"),
    (57771, "Asked"),
    (57772, "Both"),
]

# The report dialog: its title, the reasons with their descriptions (by reason 0..5).
ROWS += [
    (77607, "Report %str1%"),
    (77608, "Spam"),
    (77609, "The player floods the channels with messages."),
    (77610, "Offensive language"),
    (77611, "The player's words are abusive or hateful."),
    (77613, "Botting"),
    (77614, "The player's character seems to be run by a program."),
    (77615, "Leeching"),
    (77616, "The player takes the party's rewards without taking part."),
    (77612, "Leeching can be reported only in a party with the player."),
    (77617, "Offensive name"),
    (77618, "The player's name is abusive or hateful."),
    (83740, "Other"),
    (83741, "Any other breach of the rules."),
]
