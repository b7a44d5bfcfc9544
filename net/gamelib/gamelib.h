// Rules of the game library that client and servers share: entropy, the
// credential and challenge hashes, and territories.
#pragma once

#include <cstdint>

const unsigned GAME_HASH_BYTES = 20;

// Mixes the buffer's bytes into the process-wide pool and replaces them with
// unpredictable ones. Any thread.
void GameEntropyFill(unsigned length, void* buffer);
void GameEntropyFill4(void* buffer);

// SHA-1 over the password (at most 100 characters) followed by the account
// name (at most 63, A-Z folded to lower case) as UTF-16 little-endian.
void GameCredentialHash(const wchar_t accountName[], const wchar_t password[], uint8_t digest[GAME_HASH_BYTES]);
// SHA-1 over the client challenge, the server challenge and a credential hash.
void GameChallengeHash(uint32_t clientChallenge, uint32_t serverChallenge,
                       const uint8_t credentialHash[GAME_HASH_BYTES], uint8_t digest[GAME_HASH_BYTES]);

const unsigned GAME_TERRITORIES = 7;
const int GAME_TERRITORY_INTERNATIONAL = -2;

bool GameTerritoryIsSameGroup(int a, int b);
// The languages the territory's districts offer (language numbers of the locale).
const unsigned* GameTerritoryGetDistrictLanguages(int territory, unsigned* count);
// language when the territory's districts offer it, else 0.
unsigned GameTerritoryValidateDistrictLanguage(int territory, unsigned language);
