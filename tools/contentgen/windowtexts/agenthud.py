"""The agent widgets' texts: the damage monitor's hit counter."""
ROWS = [
    (55319, "%num1%x"),
]
