"""The party window, its roster and the hero and pet commander panels."""

ROWS = [
    # The party window's title, and a team party's name with its rating.
    (1207, "Party"),
    (2655, "%str1% (%num1%)"),
    (52068, "Party %num1%/%num2%"),
    # The roster's headers.
    (51862, "Pets"),
    (56559, "Allies"),
    # A name the client cannot tell.
    (704, "Unknown"),
    # The hero commander: its title (roster number, profession, name) and any other agent's.
    (50497, "Hero %num1%: %str2% (%str1%)"),
    (44155, "%str2% (%str1%)"),
    # The stances' tips.
    (44156, "Fight: attack what the party attacks and what comes near"),
    (44157, "Guard: defend the party, attack only what attacks"),
    (44158, "Avoid combat: stay out of fights"),
    # The command button's and the pet's fight button's tips.
    (56285, "Send %str1% to attack %str2%"),
    (56286, "Call %str1% back from %str2%"),
    (56287, "Select a target to send %str1% after it"),
    (56288, "Commands are for explorable areas"),
    (57912, "Have %str1% drop %str2%"),
    # The pet commander: its title and the standing stances' tips.
    (63271, "%num1%: %str1%"),
    (58774, "Fight"),
    (58775, "Guard"),
    (58776, "Avoid combat"),
    # The party buttons in an outpost.
    (1209, "Kick"),
    (1212, "Leave"),
]
