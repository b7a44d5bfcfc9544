"""The forming panel's party search button and the invitations' member
counts."""

ROWS = [
    # The button that opens or closes the party search.
    (57810, "Search"),
    # An invited or inviting party's members, beside its leader's name.
    (1221, "(%num1%)"),
]
