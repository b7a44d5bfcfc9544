"""The quest and mission completion window's texts: the objectives' chat
lines and the rewards' blurbs (a simple reward's experience, gold and skill
points; a medal's line and its chat line)."""

ROWS = [
    (1235, "Primary objective complete!"),
    (1236, "Bonus objective complete!"),
    (1237, "Reward: %num1% Experience"),
    (61802, "Reward: %num1% Experience and %num2% Gold"),
    (61803, "Reward: %num1% Experience, %num2% Gold and %num3% Skill Points"),
    (64899, "Reward: %num1% Experience and %num2% Skill Points"),
    (33630, "Medal %num4%: %num1% Experience, %num2% Gold, %num3% Faction"),
    (33631, "Mission rewards:"),
    (33632, "%str1% in %str2%: %num1% Experience, %num2% Gold, %num3% Faction"),
]
