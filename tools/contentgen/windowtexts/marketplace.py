"""The texts of the marketplace's removal confirmation: its buttons' and the
reasons an action would take an item off the marketplace (the item's name
is the nested text)."""

ROWS = [
    (32, "Confirm"),
    (78775, "%str1% is listed on the marketplace. Taking it off to go on?"),
    (79421, "%str1% is listed on the marketplace. Moving it takes it off the marketplace."),
    (78776, "%str1% is listed on the marketplace. Selling it takes it off the marketplace."),
    (78777, "%str1% is listed on the marketplace. Destroying it takes it off the marketplace."),
    (78778, "%str1% is listed on the marketplace. Changing it takes it off the marketplace."),
    (78779, "%str1% is listed on the marketplace. Using it here takes it off the marketplace."),
]
