/*
 * Packs a bit image into run bytes and unpacks it again, each row on its own. The compressor
 * counts equal bits and hands each finished run to a bounded byte writer; the decompressor turns
 * the bytes back into bits and checks each row's sum. Both start a row at value 0, and the code
 * holds no row marks, so the decoder finds the next row only by reaching exactly rowBits.
 */
#include "engine/map/terrain/trnshadow.h"

#include "engine/map/terrain/trnbitstore.h"

namespace {

const unsigned RUN_MAX = 254;
const uint8_t RUN_GOES_ON = 255;

class CCodeOut {
public:
    CCodeOut(uint8_t* output, unsigned capacity) : m_output(output), m_capacity(capacity), m_count(0) {}
    void Put(uint8_t byte) {
        if (m_count < m_capacity)
            m_output[m_count++] = byte;
    }
    // A run of length bits, ended.
    void PutRun(unsigned length) {
        ASSERT_TEXT(length, "run");
        // Strictly greater, so the last byte is 1 to 254 and ends the run: 300 becomes 255, 46,
        // while 254 stays one byte.
        while (length > RUN_MAX) {
            Put(RUN_GOES_ON);
            length -= RUN_MAX;
        }
        Put((uint8_t)length);
    }
    unsigned Count() const { return m_count; }

private:
    uint8_t* m_output;
    unsigned m_capacity;
    unsigned m_count;
};

}  // namespace

void TrnShadowCompress(const uint8_t* image, unsigned rowBits, unsigned rows, unsigned stride, uint8_t* output,
                       unsigned capacity, unsigned* outCount) {
    // A row needs at least one bit, as the first is read before the loop.
    ASSERT(rowBits && rowBits <= stride * 8);
    CCodeOut out(output, capacity);
    for (unsigned row = 0; row < rows; ++row) {
        CTrnBitReader reader(image + row * stride, stride);
        unsigned value = reader.Read(1);
        // The decoder starts at 0, so an empty run flips it first: the bits 11100 become 0, 3, 2.
        if (value)
            out.Put(0);
        unsigned run = 1;
        for (unsigned bit = 1; bit < rowBits; ++bit) {
            const unsigned next = reader.Read(1);
            if (next == value) {
                ++run;
                continue;
            }
            out.PutRun(run);
            value = next;
            run = 1;
        }
        // The loop writes a run only when the value changes, so the row's last one is still open
        // here.
        out.PutRun(run);
    }
    *outCount = out.Count();
}

bool TrnShadowDecompress(const uint8_t* code, unsigned codeBytes, uint8_t* image, unsigned rowBits, unsigned stride,
                         unsigned rows) {
    ASSERT(rowBits <= stride * 8);
    const uint8_t* p = code;
    const uint8_t* end = code + codeBytes;
    for (unsigned row = 0; row < rows; ++row) {
        CTrnBitWriter writer(image + row * stride, stride);
        unsigned value = 0;
        unsigned sum = 0;
        while (sum < rowBits && p < end) {
            const uint8_t byte = *p++;
            const unsigned run = byte == RUN_GOES_ON ? RUN_MAX : byte;
            // Bits past the row are dropped by the writer; the sum refuses the row.
            for (unsigned left = run; left;) {
                // Pieces stop at 31 bits because shifting a 32-bit 1 by 32 is undefined.
                const unsigned piece = left < 31 ? left : 31;
                writer.Write(piece, value ? (1u << piece) - 1 : 0);
                left -= piece;
            }
            sum += run;
            if (byte != RUN_GOES_ON)
                value ^= 1;
        }
        writer.Flush();
        // Too few bits mean the code ran out, too many that a run crossed the row's end. The rows
        // up to here are already written to image.
        if (sum != rowBits)
            return false;
    }
    return true;
}
