"""The party battle guide's texts: its titles in the two battle outposts, its
buttons, the name label, and the battles' titles and descriptions by type."""

ROWS = [
    (61770, "Choose a Battle"),
    (61771, "Choose an Arena Battle"),
    (59780, "Choose a battle"),
    (59871, "Enter battle"),
    (63140, "Enter with name"),
    (59783, "Enter tournament"),
    (59784, "Enter tournament round"),
    (63141, "Tournament..."),
    (59813, "Team name:"),
    (59814, "Arena name:"),
    (59785, "Random battle"),
    (59786, "Your party meets another party chosen at random."),
    (59787, "Random arena"),
    (59788, "Your party meets another arena party chosen at random."),
    (59805, "Named battle"),
    (59806, "Your party enters under the name you give it."),
    (59809, "Named arena"),
    (59810, "Your party enters the arena under the name you give it."),
    (59795, "%str1%"),
    (59796, "Rounds of %num1%, %num2% rounds; the prize: %str1%."),
    (59801, "%str1%"),
    (59802, "Rounds of %num1%, %num2% rounds; the prize: %str1%."),
]
