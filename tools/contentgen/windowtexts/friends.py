"""The friends list: the dialog's title, the own status header, the five
groups with their add fields, the entries' names and states, their action
menu, the rename dialog's refusal, and the friend module's line for a refused request."""

ROWS = [
    (1343, "Friends"),
    # The status header.
    (490, "Status"),
    # The groups.
    (486, "Friends online"),
    (487, "Friends offline"),
    (488, "Ignored players"),
    (59771, "Recent party members"),
    (59772, "Recently met"),
    (497, "Add a friend"),
    (498, "Ignore a player"),
    # The entries.
    (489, "%str1% (%str2%)"),
    (495, "busy"),
    (496, "away"),
    # The entries' action menu (whisper is 443).
    # The rename dialog's refusal of characters a name cannot hold.
    (715, "%str1% holds characters a name cannot have."),
    # The friend module's line for a request the service refused.
    (499, "The friends list refused %str1% (error %num1%)."),
]
