/*
 * Checks RC4 keys, key derivation and the fatal reaction to misuse through CryptKeyCreate,
 * CryptProcess and CryptKeyDerive. Process enciphers a buffer and hands the result to Hex, so a
 * mismatch prints as readable text. An open key remembers how far its stream has run, so the
 * stream tests create a fresh key for each run and close it afterwards. They rest on the output
 * not depending on how the input is cut into calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/crypt/cptkey.h"

namespace {

std::string Hex(const uint8_t* bytes, unsigned count) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < count; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Uses up bytes of the key's stream, so a second call with the same key continues from there and
// does not repeat the first result.
std::string Process(HCryptKey key, const void* input, unsigned bytes) {
    TArray<uint8_t> out;
    CryptProcess(key, &out, bytes, input);
    EXPECT_EQ(out.Count(), bytes);
    return Hex(out.Ptr(), out.Count());
}

}  // namespace

// Published RC4 vectors: the classic plaintext examples and the key-stream
// of the 40-bit key 0102030405 at offsets 0 and 16.
TEST(CryptRc4, KnownAnswers) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const Case& c : cases) {
        HCryptKey key = CryptKeyCreate(CRYPT_KEY_RC4, (unsigned)strlen(c.key), c.key);
        EXPECT_EQ(Process(key, c.plain, (unsigned)strlen(c.plain)), c.cipher) << c.key;
        CryptKeyClose(key);
    }

    const uint8_t key40[] = {1, 2, 3, 4, 5};
    // Enciphering zeros lays the key-stream bare, since RC4 only XORs it onto the input.
    const uint8_t zeros[32] = {};
    HCryptKey key = CryptKeyCreate(CRYPT_KEY_RC4, sizeof(key40), key40);
    EXPECT_EQ(Process(key, zeros, 32),
              "b2396305f03dc027ccc3524a0a1118a8"
              "6982944f18fc82d589c403a47a0d0919");
    CryptKeyClose(key);
}

// The key-stream of the 40-bit key 0102030405 at offsets 1536 and 4096
// (published vectors), from one long call and from calls of sizes that take
// the short and the long path in turn and end between words.
TEST(CryptRc4, LongStreams) {
    const uint8_t key40[] = {1, 2, 3, 4, 5};
    // 4096 + 16, so the last sixteen-byte vector just fits.
    const unsigned BYTES = 4112;
    static const uint8_t zeros[BYTES] = {};
    HCryptKey whole = CryptKeyCreate(CRYPT_KEY_RC4, sizeof(key40), key40);
    const std::string once = Process(whole, zeros, BYTES);
    CryptKeyClose(whole);
    // Hex gives two digits per byte, so byte 1536 starts at digit 3072, and 32 digits cover
    // sixteen bytes.
    EXPECT_EQ(once.substr(2 * 1536, 32), "d8729db41882259bee4f825325f5a130");
    EXPECT_EQ(once.substr(2 * 4096, 32), "ff25b58995996707e51fbdf08b34d875");

    // Each list has to add up to 4112, as 7 + 1025 + 3 + 3077 does, or the joined text could not
    // equal once. A list needs at least two sizes, because the failure label reads sizes[1].
    const std::vector<unsigned> splits[] = {{1, 4111}, {1023, 1024, 2065}, {7, 1025, 3, 3077}, {2048, 2047, 17}};
    for (const std::vector<unsigned>& sizes : splits) {
        HCryptKey split = CryptKeyCreate(CRYPT_KEY_RC4, sizeof(key40), key40);
        std::string pieces;
        for (unsigned size : sizes)
            pieces += Process(split, zeros, size);
        CryptKeyClose(split);
        EXPECT_EQ(pieces, once) << sizes[0] << "+" << sizes[1];
    }
}

TEST(CryptRc4, CallsContinueOneStream) {
    const char text[] = "twelve bytes";
    HCryptKey whole = CryptKeyCreate(CRYPT_KEY_RC4, 6, "Secret");
    HCryptKey split = CryptKeyCreate(CRYPT_KEY_RC4, 6, "Secret");
    const std::string once = Process(whole, text, 12);
    // This has its own statement because C++ does not fix the order in which the operands of + are
    // evaluated, and these five bytes must be enciphered before the other seven.
    const std::string first = Process(split, text, 5);
    EXPECT_EQ(first + Process(split, text + 5, 7), once);

    // Deciphering with a fresh key gives the text back, also in place.
    uint8_t buffer[12];
    HCryptKey again = CryptKeyCreate(CRYPT_KEY_RC4, 6, "Secret");
    TArray<uint8_t> cipher;
    CryptProcess(again, &cipher, 12, text);
    // back has to start at the beginning of the stream, as again did; the same XOR then cancels
    // out.
    HCryptKey back = CryptKeyCreate(CRYPT_KEY_RC4, 6, "Secret");
    memcpy(buffer, cipher.Ptr(), 12);
    CryptProcessInPlace(back, 12, buffer);
    EXPECT_EQ(memcmp(buffer, text, 12), 0);
    for (HCryptKey k : {whole, split, again, back})
        CryptKeyClose(k);
}

// Expected values computed independently from the derivation's rules (Python).
TEST(CryptKeyDerive, KnownAnswers) {
    uint8_t eight[8], twentyFive[25];
    for (unsigned i = 0; i < 25; ++i) {
        if (i < 8)
            eight[i] = (uint8_t)(i + 1);
        twentyFive[i] = (uint8_t)(i + 1);
    }
    struct Case {
        const uint8_t* data;
        unsigned bytes;
        const char* derived;
    } cases[] = {
        {eight, 8, "a0cde7af29185cee8ebfa0856ed071c1aee8f02c"},        // repeated to 20 bytes
        {twentyFive, 25, "efd1cff00e15824af055c5201569024a423d0503"},  // bytes 20-24 folded in
        {(const uint8_t*)"\x42", 1, "850d02d0b9f22f3707f30925c4dd353cfff8bfba"},
    };
    for (const Case& c : cases) {
        TArray<uint8_t> out;
        // The wrong starting count shows that CryptKeyDerive sets the size itself: the expected
        // texts have 40 digits, so 20 bytes.
        out.SetCount(3);
        CryptKeyDerive(CRYPT_KEY_RC4, 0, c.bytes, c.data, &out);
        EXPECT_EQ(Hex(out.Ptr(), out.Count()), c.derived) << c.bytes;
    }
}

// An object behind a handle of another kind.
class CNotAKey : public CHandleObject {};

TEST(CryptKeyDeath, MisuseIsFatal) {
    // EXPECT_EXIT runs its statement in a child process, so the exit ends only that child and
    // nothing a case opens reaches the next one. The last argument is a regular expression matched
    // against stderr.
    EXPECT_EXIT(CryptKeyCreate(3, 1, "k"), testing::ExitedWithCode(1), "switch variable 'algorithm'");
    EXPECT_EXIT(CryptKeyCreate(CRYPT_KEY_RC4, 0, "k"), testing::ExitedWithCode(1), "Assertion failed: bytes ");
    EXPECT_EXIT(CryptKeyCreate(CRYPT_KEY_RC4, 1, nullptr), testing::ExitedWithCode(1), "Assertion failed: data ");
    TArray<uint8_t> out;
    EXPECT_EXIT(CryptProcess(nullptr, &out, 1, "x"), testing::ExitedWithCode(1), "Assertion failed: key ");
    EXPECT_EXIT(
        {
            // A second key keeps the handle table's memory, so the closed
            // record is still there to be checked.
            HCryptKey keep = CryptKeyCreate(CRYPT_KEY_RC4, 1, "k");
            HCryptKey key = CryptKeyCreate(CRYPT_KEY_RC4, 1, "k");
            HandleClose(HandleToRec(key));
            CryptProcess(key, &out, 1, "x");
            CryptKeyClose(keep);
        },
        testing::ExitedWithCode(1), "Assertion failed: rec->object ");
    // This record is open and has an object, so it is the access key that must stop the call. The
    // parentheses are escaped because the pattern is a regular expression.
    EXPECT_EXIT(
        {
            HandleRec* file = HandleCreate(new CNotAKey, "HFile", HANDLE_KEY_FILE, nullptr, nullptr);
            CryptProcess(HandleFromRec<HCryptKey>(file), &out, 1, "x");
        },
        testing::ExitedWithCode(1), "Assertion failed: accessKey \\(0x63727970\\) != rec->accessKey \\(0x66696c65\\)");
}
