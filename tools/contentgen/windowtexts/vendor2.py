"""The texts of the skill trainer's page of the vendor window."""

ROWS = [
    (1038, "Learn Skills"),
    (1039, "Learn"),
    (1047, "Cost: %str1%"),
    (1048, "%num1% Gold"),
    (2507, "%num1% Skill Point"),
    (58900, "Skills of the %str1% and %str2%"),
    (58901, "Skills of the %str1%"),
]
