"""The agent name label's profession text: the abbreviations and the number."""
ROWS = [
    (826, "%str1%/%str2% %num1%"),
    (825, "%str1% %num1%"),
    (705, "%num1%"),
]
