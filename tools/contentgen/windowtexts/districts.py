"""The district selector's texts: its entries, the regions, the travel
question, and the languages' names."""

ROWS = [
    (68155, "Any District"),
    (68157, "District %num1%"),
    (68159, "%str1% - %str2%"),
    (68160, "%str1%, %str2%"),
    (68161, "Western Region"),
    (68162, "Eastern Region"),
    (68163, "Central Region"),
    (68164, "International"),
    (68165, "Other Districts..."),
    (1144, "Travel to the chosen district?"),
    # The languages' names, 68170 + the language's number.
    (68170, "English"), (68171, "Korean"), (68172, "French"), (68173, "German"),
    (68174, "Italian"), (68175, "Spanish"), (68176, "Traditional Chinese"),
    (68177, "Simplified Chinese"), (68178, "Japanese"), (68179, "Polish"), (68180, "Russian"),
]
