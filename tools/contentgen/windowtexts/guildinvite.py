"""The guild window's invitations and alliance: the lists of invitations with
their buttons and time left, the invite editor's gold and confirmations, and
the alliance page's categories, entries, buttons and confirmations."""

ROWS = [
    # The invitation lists.
    (517, "Alliance invitations"),
    (530, "Guest invitations"),
    (27727, "Invitations to join a guild"),
    (528, "Accept"),
    (518, "Visit hall"),
    (529, "Decline"),
    (522, "Invited by %str1% on %str2%"),
    (519, "%num1% h left"),
    (520, "%num1% min left"),
    (526, "Found a guild"),
    (527, "Speak to a guild registrar in a town to found your own guild, or accept an invitation below."),
    # The invite editor.
    (521, "Invite"),
    (28231, "You need %num1% more gold to invite %str1% into the alliance."),
    (28232, "You need %num1% more gold to invite %str1% as a guest."),
    (28233, "You need %num1% more gold to invite %str1% to the guild."),
    (523, "Invite %str1% into the alliance for %num1% gold?"),
    (524, "Invite %str1% as a guest for %num1% gold?"),
    (525, "Invite %str1% to the guild for %num1% gold?"),
    # The alliance page.
    (504, "Leading guild"),
    (505, "Member guilds"),
    (506, "Invited guilds"),
    (507, "Remove guild"),
    (565, "Leave alliance"),
    (509, "Withdraw invitation"),
    (508, "Travel to hall"),
    (612, "Remove %str1% from the alliance?"),
    (1850, "Withdraw the invitation of %str1%?"),
    (597, "Take your guild out of the alliance?"),
    (34456, "Faction %num1%"),
    (566, "Joined %str1%"),
    (31678, "Invited %str1%"),
    (33164, "Guilds invited into the alliance appear here."),
    (33165, "The alliance's leader invites guilds here."),
    (33162, "A guild needs a side before it can invite guilds."),
    (514, "Invite a guild into the alliance:"),
]
