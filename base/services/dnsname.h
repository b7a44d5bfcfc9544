// Host names of the game's servers: prefix, number, index and base domain.
#pragma once

const unsigned DNS_NAME_FQDN = 1;        // end in a dot
const unsigned DNS_NAME_ALWAYS_INDEX = 2; // write the index even when it is 1

const int DNS_BASE_NETWORK = 0;
const int DNS_BASE_PLATFORM = 1;

const char* DnsNameBase(int dnsBase);
void DnsNameBuild(int dnsBase, const wchar_t prefix[], unsigned number, unsigned index,
                  unsigned chars, wchar_t buffer[], unsigned flags);
