"""The stylist window's texts."""

ROWS = [
    (34, "Random"),
    (84433, "Stylist"),
    (84434, "Hair style"),
    (84435, "Hair colour"),
    (84436, "Face"),
    (84437, "Skin colour"),
    (84438, "Size"),
    (84439, "Change sex"),
    (84440, "Show helm"),
    (87540, "Stylist visits left: %num1%. Sex-change visits left: %num2%."),
    (87541, "This change uses one stylist visit."),
    (87542, "This change uses one visit of the sex-change stylist."),
    (87543, "Use a stylist visit for the new look?"),
    (87544, "Use a sex-change stylist visit for the new look?"),
]
