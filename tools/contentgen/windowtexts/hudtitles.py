"""The titles of the game view's HUD windows (the frame titles the HUD gives
its children as it makes them), where no window of their own names them."""

ROWS = [
    (731, "Dialogue"),
    (734, "Carried object"),
    (735, "Compass"),
    (736, "District"),
    (738, "Energy"),
    (739, "Level progress"),
    (740, "Health"),
    (741, "Hints"),
    (742, "Mission progress"),
    (745, "Skill bar"),
    (749, "Menu"),
    (750, "Target"),
    (752, "Weapon sets"),
    (39368, "Trade button"),
    (51742, "Party damage"),
    (51771, "Notices"),
    (57883, "Downloads"),
    (59866, "Mission status"),
    (78872, "Clock"),
]
