"""The party search window's heroes and henchmen pages: a row's marker while
the hero or henchman is in the party (the professions' text is the name
label's, agentlabel.py)."""

ROWS = [
    (57760, "In party"),
]
