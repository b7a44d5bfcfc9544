#!/usr/bin/env python3
# A third implementation of the key exchange, the cipher key mix, RC4 and the
# credential hashes, written from the protocol's rules. It printed the known
# answers of net/msg/tests/msgconn_test.cpp and net/gamelib/tests/gamelib_test.cpp.
# Run: python3 tools/standin/known_answers.py
import hashlib
import struct

# The test group of sicrypt.cpp (openssl prime -generate -safe -bits 512 -hex).
P = int("D8E2050D5C079CB876475D77CC690DFF3A35722CA13E506249E81E00107BC65A"
        "4C39FF6C3C71B23DB3F354FD04704A397729B1BA1C87010C12F21752A78C1F2B", 16)
SERVER_PRIVATE = int("5EED0F57A9D1B0C0FFEE1234567890ABCDEF00112233445566778899AABBCCDD"
                     "0123456789ABCDEF0F1E2D3C4B5A69788796A5B4C3D2E1F00102030405060708", 16)
M = 0xFFFFFFFF


def le_bytes(n):
    b = n.to_bytes(64, "little").rstrip(b"\0")
    return b + b"\0" * (-len(b) % 4)


def rol(v, n):
    return ((v << n) | (v >> (32 - n))) & M


def mix(key):
    w = [int.from_bytes(key[i:i + 4], "little") for i in range(0, 20, 4)]
    a = (w[0] + 0x9FB498B3) & M
    w[0] = (w[0] + 0x16745230) & M
    b = (w[1] + 0x66B0CD0D + rol(a, 5)) & M
    w[1] = (w[1] - 0x61032548) & M
    c = (w[2] + rol(b, 5) + ((~(a & 0x22222222)) & 0x0AA23BF9) + 0xF33D5697) & M
    w[2] = (w[2] + c) & M
    d = (rol(a, 30) + 0xD34049EA + w[3] + (b ^ c ^ 0x0AA23BF9)) & M
    w[3] = (w[3] + rol(d, 5) + w[4] + (c ^ 0xB10B3827) + 0x6ED9EBA1 + b) & M
    w[4] = (w[4] + d) & M
    return b"".join(x.to_bytes(4, "little") for x in w)


def rc4(key, n):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + key[i % 20] + s[i]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = []
    for _ in range(n):
        i = (i + 1) % 256
        t = s[i]
        j = (j + t) % 256
        s[i] = s[j]
        s[j] = t
        out.append(s[(t + s[i]) % 256])
    return bytes(out)


def sha1_words(data):
    # The crypto layer hands the SHA-1 digest out as five little-endian words.
    d = hashlib.sha1(data).digest()
    return b"".join(d[i:i + 4][::-1] for i in range(0, 20, 4))


def credential(name, password):
    text = password[:100] + "".join(c.lower() if "A" <= c <= "Z" else c for c in name[:63])
    return sha1_words(text.encode("utf-16-le"))


x = int.from_bytes(bytes(range(1, 65)), "little")
server_public = pow(2, SERVER_PRIVATE, P)
print("client public ", le_bytes(pow(2, x, P)).hex())
print("shared secret ", le_bytes(pow(server_public, x, P))[:20].hex())
print("mix 00..13    ", mix(bytes(range(20))).hex())
print("key stream    ", rc4(mix(bytes(range(20))), 16).hex())
print("mix 0102030405", mix(bytes([1, 2, 3, 4, 5]) + bytes(15)).hex())
cred = credential("Quill.Tester", "hunter22")
print("credential    ", cred.hex())
print("challenge     ", sha1_words(struct.pack("<II", 0x01020304, 0xDEADBEEF) + cred).hex())
