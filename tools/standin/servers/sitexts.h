// The stand-in game server's texts for the player: an announcement and the
// bulleted texts, in the layouts the stand-in knows of them (32-bit id, then
// the fields), and the script of them it sends once the player is in the
// world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"

namespace standin {

const unsigned TEXT_CHARS = 256;  // the room of each text field, terminator included

// Literal coded text, as the services write it: string 8 ("%str1%") with the
// text as its literal parameter. The stand-in's texts hold no markup brackets.
std::wstring CodedLiteral(const std::wstring& text);

// The three messages' definitions, added to the game server's table the
// stand-in encodes by.
void AddTextDefs(Defs* defs);

MsgBuilder TextAnnouncement(const std::wstring& coded);                  // 0x1e0
MsgBuilder TextBullet(uint32_t flags, const std::wstring& coded);        // 0x1e1; 0x1 heading, 0x2 new list
MsgBuilder TextBulletClear();                                            // 0x1e2

// What the player is told on entering the world: the announcement, then a
// heading that starts a new list and two items below it.
std::vector<MsgBuilder> WorldTexts();
const wchar_t* const WORLD_ANNOUNCEMENT = L"Welcome to Quillmoor";

}  // namespace standin
