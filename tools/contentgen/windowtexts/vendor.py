"""The texts of the vendor window and the merchant's pages."""

ROWS = [
    (964, "Buy"),
    (965, "Choose an item to buy."),
    (967, "Done"),
    (968, "Collect"),
    (1045, "Sell"),
    (1046, "Choose one of your items to sell."),
    (1049, "Buy"),
    (1050, "Request Quote"),
    (1051, "Choose an item and ask for its price."),
    (1056, "Sell"),
    (1057, "Request Quote"),
    (1058, "Choose one of your items and ask what it fetches."),
    (1083, "You cannot carry any more."),
    (1084, "The merchant cannot do that now."),
    (1085, "You do not have enough gold."),
    (1086, "The merchant has no more of that."),
    (58771, "Nothing was traded."),
]
