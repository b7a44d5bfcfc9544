"""The effects monitor's special icons' tips: the mission effect (by the
mission's state, or its counter in a counting mission), the agent counter and
the morale (the player's own, or another agent's by name)."""
ROWS = [
    (64875, "Mission complete."),
    (64876, "Complete the mission to earn its medal."),
    (64877, "Complete the mission to finish it."),
    (64878, "This mission cannot be completed here."),
    (64879, "Mission effect: %num1%"),
    (64880, "Mission effect: %num1% so far"),
    (50498, "%str1%'s counter: %num1%"),
    (50499, "Your counter: %num1%"),
    (50500, "%str1% has a morale boost."),
    (50501, "You have a morale boost."),
    (50502, "%str1% has a death penalty."),
    (50503, "You have a death penalty."),
]
