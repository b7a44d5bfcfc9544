// Process-wide byte counters of the message layer, read as rates.
#pragma once

const unsigned MSG_PERF_RECV = 0;
const unsigned MSG_PERF_SEND = 1;
// What a TCP/IP packet carries beyond its payload.
const unsigned MSG_PERF_PACKET_OVERHEAD = 52;

void MsgPerfAdd(unsigned counter, unsigned bytes);
// Bytes per second over the last 4 seconds.
unsigned MsgPerfGetRate(unsigned counter);
