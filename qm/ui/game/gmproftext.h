// The profession and level text of a character: the abbreviations of its
// primary and secondary profession with a number (the level), as coded
// text in a buffer of the caller's.
#pragma once

#include "base/rtl/array.h"
#include "engine/agent/agent.h"

const int GM_PROF_NO_NUMBER = -1;
const wchar_t* GmProfessionLevelText(TArray<wchar_t>* buffer, unsigned primary, unsigned secondary, int number);
// The agent's professions and level as its view shows them.
const wchar_t* GmAgentProfessionLevelText(TArray<wchar_t>* buffer, AgentId agent);
