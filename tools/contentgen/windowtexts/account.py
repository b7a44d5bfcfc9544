"""The account screens' texts: the creation screen's start page, titles and
box, the address and e-mail pages' labels and checks, the edit screen's menu
and titles, and the content list's lines (campaigns, bonuses, counted items,
the fallbacks)."""

ROWS = [
    # The creation screen.
    (160, "A new account"), (162, "Create an account"), (78, "New account"), (75, "Address"),
    (76, "E-mail and password"),
    (298, "The account was created. Log in with its e-mail address and password."),
    # The address page.
    (45, "First name"), (46, "Last name"), (47, "Address"), (48, "Address, second line"), (49, "City"),
    (50, "Postal code"), (51, "Country"),
    # The e-mail and password page.
    (55, "E-mail address"), (56, "The address again"), (57, "The password again"),
    (52, "An e-mail address looks like name@example.com."), (129, "The two addresses differ."),
    (53, "The two passwords differ."),
    # The re-authentication dialog.
    (343, "Enter the account's password again to go on."), (344, "Log in"), (345, "Cancel"),
    # The edit screen.
    (136, "What would you like to change?"), (137, "Account name"), (138, "Address"), (140, "Password"),
    (41047, "Changes are made on the <a=1>account web site</a>."),
    (149, "Edit the account"), (150, "Edit the account"), (151, "Edit the account"), (152, "Edit the account"),
    (153, "Edit the account"), (154, "Account content"), (47370, "Account content"), (339, "Reset the password"),
    # The content list: campaigns by chapter title, bonuses, counted items, fallbacks.
    (91, "%str1%"), (92, "%str1%"), (51763, "%str1%"), (57877, "%str1%"), (86, "Play time"),
    (43667, "%str1%: bonus missions"), (43668, "%str1%: bonus missions (owned)"),
    (112, "Pre-order bonus"), (119, "Beta weekend access"), (114, "Collector's bonus"), (96, "Soundtrack"),
    (94, "Art book"), (97, "Bonus armour"), (98, "Bonus pet"),
    (121, "Character slots"), (122, "Storage panes"), (87525, "Paid renames"),
    (123, "No campaigns yet"), (59770, "The billing page shows the account's time."),
    (82857, "A trial account"), (91381, "A trial account"),
]
