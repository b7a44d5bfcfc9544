"""The redirect panel: what the server's redirect offer tells the leader and
the other players, and the leader's button."""

ROWS = [
    (1224, "Your party may travel on. Go when it is ready."),
    (1225, "Your party may travel on. The leader decides when."),
    (1226, "Travel"),
]
