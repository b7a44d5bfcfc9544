/*
 * Turns a bit stream into little-endian floats, one 32 x 32 chunk at a time. Each chunk brings its
 * own parameters and Huffman code, then 64 blocks whose coefficients are decoded, transformed back
 * and written to their place in the chunk. A single reader runs through all chunks, so each chunk
 * must use up exactly its own bits for the next to start right. A failure in a block ends the
 * whole decode.
 */
#include "engine/map/terrain/trnheight.h"

#include <bit>

#include "base/rtl/endian.h"
#include "engine/map/terrain/trnbitstore.h"
#include "engine/map/terrain/trnhuffman.h"

namespace {

const unsigned BLOCK_SIZE = 4;
const unsigned BLOCKS_PER_SIDE = TRN_CHUNK_SIZE / BLOCK_SIZE;
const unsigned COEFFICIENTS = BLOCK_SIZE * BLOCK_SIZE;
const unsigned ESCAPE_SYMBOL = 1023;
const int SYMBOL_ZERO = 512;  // the symbol of coefficient 0
const unsigned CHUNK_BYTES = TRN_CHUNK_SIZE * TRN_CHUNK_SIZE * sizeof(float);

// Both kinds of raw value are an unsigned field of 1 to 16 bits added to a signed base: base -100
// and field 5 give -95.
struct ChunkParams {
    int dcBase;
    unsigned dcBits;
    int escapeBase;
    unsigned escapeBits;
};

int SignExtend16(uint32_t value) {
    return (int)(int16_t)(uint16_t)value;
}

// One step of the inverse transform, in place.
void Inverse(int* a, int* b, int* c, int* d) {
    // All four inputs are read before the first write, since the results replace them: 10, 2, 1, 3
    // become 7, 9, 9, 15.
    const int sum = *a + *b;
    const int diff = *a - *b;
    const int cv = *c;
    const int dv = *d;
    *a = diff - cv;
    *b = diff + cv;
    *c = sum - dv;
    *d = sum + dv;
}

bool DecodeBlock(CTrnBitReader* reader, const ChunkParams& params, const CTrnHuffman& code, uint8_t* chunk,
                 unsigned blockRow, unsigned blockColumn) {
    int c[COEFFICIENTS];
    if (!reader->Remaining())
        return false;
    c[0] = (int)reader->Read(params.dcBits) + params.dcBase;
    for (unsigned i = 1; i < COEFFICIENTS; ++i) {
        if (!reader->Remaining())
            return false;
        // Symbol 515 stands for 3 and 509 for -3; values without a symbol follow the escape as raw
        // bits.
        const unsigned symbol = code.Decode(reader);
        c[i] = symbol == ESCAPE_SYMBOL ? (int)reader->Read(params.escapeBits) + params.escapeBase
                                       : (int)symbol - SYMBOL_ZERO;
    }
    // Columns, then rows. With c[0] = 7 and the rest 0, both passes spread the 7 and the block
    // comes out flat.
    for (unsigned v = 0; v < BLOCK_SIZE; ++v)
        Inverse(&c[v], &c[4 + v], &c[8 + v], &c[12 + v]);
    for (unsigned r = 0; r < BLOCK_SIZE; ++r)
        Inverse(&c[4 * r], &c[4 * r + 1], &c[4 * r + 2], &c[4 * r + 3]);
    for (unsigned r = 0; r < BLOCK_SIZE; ++r) {
        // Block row 1, column 2, r = 3 starts at (7 * 32 + 8) * 4 = byte 928.
        uint8_t* row = chunk + ((blockRow * BLOCK_SIZE + r) * TRN_CHUNK_SIZE + blockColumn * BLOCK_SIZE) * 4;
        for (unsigned k = 0; k < BLOCK_SIZE; ++k)
            LePut32(row + 4 * k, std::bit_cast<uint32_t>((float)c[4 * r + k]));
    }
    return true;
}

bool DecodeChunk(CTrnBitReader* reader, uint8_t* chunk) {
    ChunkParams params;
    params.dcBase = SignExtend16(reader->Read(16));
    params.dcBits = reader->Read(4) + 1;
    params.escapeBase = SignExtend16(reader->Read(16));
    params.escapeBits = reader->Read(4) + 1;
    reader->Align();
    CTrnHuffman code;
    if (!code.Read(reader))
        return false;
    for (unsigned row = 0; row < BLOCKS_PER_SIDE; ++row) {
        for (unsigned column = 0; column < BLOCKS_PER_SIDE; ++column) {
            if (!DecodeBlock(reader, params, code, chunk, row, column))
                return false;
        }
    }
    reader->Align();
    return true;
}

}  // namespace

bool TrnDecodeHeights(unsigned dimsX, unsigned dimsY, const uint8_t** cursor, const uint8_t* end,
                      TArray<uint8_t>* output) {
    ASSERT(dimsX % TRN_CHUNK_SIZE == 0);
    ASSERT(dimsY % TRN_CHUNK_SIZE == 0);
    ASSERT(*cursor <= end);
    CTrnBitReader reader(*cursor, (unsigned)(end - *cursor));
    const unsigned chunks = (dimsX / TRN_CHUNK_SIZE) * (dimsY / TRN_CHUNK_SIZE);
    bool ok = true;
    for (unsigned i = 0; i < chunks && ok; ++i) {
        const unsigned at = output->Count();
        output->SetCount(at + CHUNK_BYTES);
        ok = DecodeChunk(&reader, output->Ptr() + at);
        // Drops the half-written chunk, so output keeps whole chunks only; the cursor still moves
        // past what was read.
        if (!ok)
            output->Trunc(at);
    }
    *cursor += reader.ConsumedBytes();
    return ok;
}
