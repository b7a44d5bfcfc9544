// The heroes a player can unlock: each one's price in points and its texts.
// The table is the program's own.
#pragma once

#include <cstdint>

const unsigned CONST_HEROES = 38;  // hero ids below; 0 is none

struct ConstHero {
    uint32_t nameText, descriptionText;
    uint32_t price;  // in points (character statistic 11)
};
// A hero below CONST_HEROES (asserted).
const ConstHero& ConstHeroGetClientData(unsigned hero);
