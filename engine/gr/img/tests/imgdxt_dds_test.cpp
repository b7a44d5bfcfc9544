// Our block decoder against an outside one: ImageMagick's DDS reader, run as
// a Unix program from under Wine. Skipped where that is not available.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/gr/img/imgdxt.h"

namespace {

const unsigned IMAGE_SIZE = 16;  // pixels on a side: 16 blocks
const unsigned BLOCKS = (IMAGE_SIZE / 4) * (IMAGE_SIZE / 4);

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

// A DDS file of one level, written field by field.
std::vector<uint8_t> MakeDds(const char fourCc[4], const std::vector<uint32_t>& words) {
    std::vector<uint8_t> file = {'D', 'D', 'S', ' '};
    Put32(&file, 124);
    Put32(&file, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
    Put32(&file, IMAGE_SIZE);
    Put32(&file, IMAGE_SIZE);
    Put32(&file, (uint32_t)words.size() * 4);
    Put32(&file, 0);  // depth
    Put32(&file, 0);  // mip levels
    for (unsigned i = 0; i < 11; ++i)
        Put32(&file, 0);
    Put32(&file, 32);   // pixel format size
    Put32(&file, 0x4);  // four-character code
    Put32(&file, (uint32_t)(uint8_t)fourCc[0] | (uint8_t)fourCc[1] << 8 | (uint8_t)fourCc[2] << 16 |
                     (uint32_t)(uint8_t)fourCc[3] << 24);
    for (unsigned i = 0; i < 5; ++i)
        Put32(&file, 0);  // bit count and masks
    Put32(&file, 0x1000);  // texture
    for (unsigned i = 0; i < 4; ++i)
        Put32(&file, 0);
    EXPECT_EQ(file.size(), 128u);
    for (uint32_t w : words)
        Put32(&file, w);
    return file;
}

class ImgDxtDds : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_TRUE(GetTempPathW(MAX_PATH, temp));
        m_dir = std::wstring(temp) + L"qm_imgdxt_dds_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    void TearDown() override {
        for (const std::wstring& name : m_files)
            DeleteFileW((m_dir + L"\\" + name).c_str());
        RemoveDirectoryW(m_dir.c_str());
    }

    // Decodes the file with ImageMagick into 8-bit RGBA; false when it cannot run.
    bool DecodeOutside(const std::wstring& name, const std::vector<uint8_t>& dds, std::vector<uint8_t>* rgba) {
        Write(name + L".dds", dds);
        std::wstring cmd = L"Z:\\bin\\sh -c \"PATH=/usr/local/bin:/usr/bin:/bin; convert " + name + L".dds -depth 8 rgba:" +
                           name + L".rgba; echo $? > " + name + L".done\"";
        m_files.push_back(name + L".rgba");
        m_files.push_back(name + L".done");
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi;
        if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, m_dir.c_str(), &si, &pi))
            return false;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // A Unix child of Wine cannot be waited for: its last act marks it done.
        std::vector<uint8_t> done;
        // The shell creates the mark before it writes the status into it.
        for (unsigned ms = 0; ms < 20000 && !(Read(name + L".done", &done) && !done.empty()); ms += 20)
            Sleep(20);
        if (done.empty() || done[0] != '0')
            return false;
        return Read(name + L".rgba", rgba) && rgba->size() == IMAGE_SIZE * IMAGE_SIZE * 4;
    }

    void Write(const std::wstring& name, const std::vector<uint8_t>& data) {
        m_files.push_back(name);
        FILE* f = _wfopen((m_dir + L"\\" + name).c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(data.data(), 1, data.size(), f);
        fclose(f);
    }
    bool Read(const std::wstring& name, std::vector<uint8_t>* data) {
        FILE* f = _wfopen((m_dir + L"\\" + name).c_str(), L"rb");
        if (!f)
            return false;
        data->clear();
        uint8_t buf[4096];
        for (size_t got; (got = fread(buf, 1, sizeof(buf), f)) > 0;)
            data->insert(data->end(), buf, buf + got);
        fclose(f);
        return !data->empty();
    }

    // Random blocks of the format (both alpha modes, and for DXT1 both colour
    // modes), our decoder against the outside one, pixel by pixel. Values
    // read straight from the block must match exactly; interpolated ones may
    // differ by 1, since we round the thirds, fifths and sevenths to nearest
    // where the outside decoder truncates.
    void Compare(const char fourCc[4], unsigned alphaEnc, unsigned wordsPerBlock) {
        std::mt19937 random(12345);
        std::vector<uint32_t> words;
        for (unsigned b = 0; b < BLOCKS; ++b) {
            for (unsigned w = 0; w < wordsPerBlock; ++w)
                words.push_back(random());
            // Our colour blocks with colour0 <= colour1 are in the three-colour
            // mode for every format; the published DXT3 and DXT5 always use
            // four colours. Compare where the two agree.
            uint32_t& color = words[words.size() - 2];
            if (alphaEnc != IMG_DXT_ALPHA_ONE_BIT && (color & 0xffff) < (color >> 16))
                color = color >> 16 | color << 16;
        }
        // Equal endpoints, and a flat interpolated alpha.
        words[wordsPerBlock - 2] = 0x1234 | 0x1234u << 16;
        if (alphaEnc == IMG_DXT_ALPHA_INTERP)
            words[0] = 0x00008080 | (words[0] & 0xffff0000);

        std::vector<uint8_t> theirs;
        std::wstring name(fourCc, fourCc + 4);
        if (!DecodeOutside(name, MakeDds(fourCc, words), &theirs))
            GTEST_SKIP() << "ImageMagick is not reachable from here";

        unsigned mismatches = 0, interpolated = 0;
        for (unsigned b = 0; b < BLOCKS; ++b) {
            const uint32_t* block = &words[b * wordsPerBlock];
            uint32_t pixels[16];
            ImgDxtDecodeBlock(pixels, block, alphaEnc, IMG_DXT_COLOR_STRAIGHT);
            const uint32_t* color = block + wordsPerBlock - 2;
            unsigned a0 = block[0] & 0xff, a1 = (block[0] >> 8) & 0xff;
            uint64_t codes = (uint64_t)(block[0] >> 16) | (uint64_t)block[1] << 16;
            for (unsigned i = 0; i < 16; ++i) {
                unsigned index = (color[1] >> (2 * i)) & 3, code = (codes >> (3 * i)) & 7;
                bool colorExact = index < 2 || (color[0] & 0xffff) == color[0] >> 16;
                bool alphaExact = alphaEnc != IMG_DXT_ALPHA_INTERP || code < 2 || a0 == a1 || (a0 < a1 && code >= 6);
                unsigned x = (b % (IMAGE_SIZE / 4)) * 4 + i % 4, y = (b / (IMAGE_SIZE / 4)) * 4 + i / 4;
                const uint8_t* t = &theirs[(y * IMAGE_SIZE + x) * 4];
                uint32_t p = pixels[i];
                unsigned ours[4] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24};
                bool transparent = ours[3] == 0;  // their colour there is not defined
                for (unsigned c = transparent ? 3 : 0; c < 4; ++c) {
                    bool exact = c < 3 ? colorExact : alphaExact;
                    int diff = (int)ours[c] - (int)t[c];
                    interpolated += !exact;
                    if ((exact ? diff != 0 : diff < -1 || diff > 1) && ++mismatches <= 10)
                        ADD_FAILURE() << "block " << b << " pixel " << i << " channel " << c << ": ours "
                                      << ours[c] << ", theirs " << (unsigned)t[c];
                }
            }
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_GT(interpolated, 0u);
    }

    std::wstring m_dir;
    std::vector<std::wstring> m_files;
};

// Our encoder's blocks read the same in the outside decoder, within 1 for
// its rounding of interpolated values: a picture of gradients and edges
// encoded as DXT1 and DXT5.
TEST_F(ImgDxtDds, EncodedBlocks) {
    struct Case {
        const char* fourCc;
        unsigned alphaEnc;
        unsigned wordsPerBlock;
    };
    const Case cases[] = {{"DXT1", IMG_DXT_ALPHA_ONE_BIT, 2}, {"DXT5", IMG_DXT_ALPHA_INTERP, 4}};
    for (const Case& c : cases) {
        std::vector<uint32_t> words, ours(IMAGE_SIZE * IMAGE_SIZE);
        for (unsigned b = 0; b < BLOCKS; ++b) {
            uint32_t pixels[16], out[4];
            unsigned count;
            for (unsigned i = 0; i < 16; ++i) {
                unsigned x = (b % 4) * 4 + i % 4, y = (b / 4) * 4 + i / 4;
                unsigned a = (x + y) & 8 ? 255 - 16 * y : 255;  // some below 128
                pixels[i] = a << 24 | (x * 16) << 16 | (y * 12) << 8 | ((x ^ y) & 4 ? 200 - 6 * x : 20);
            }
            ImgDxtEncodeBlock(out, &count, pixels, c.alphaEnc, IMG_DXT_COLOR_STRAIGHT);
            ASSERT_EQ(count, c.wordsPerBlock);
            words.insert(words.end(), out, out + count);
            ImgDxtDecodeBlock(pixels, out, c.alphaEnc, IMG_DXT_COLOR_STRAIGHT);
            for (unsigned i = 0; i < 16; ++i)
                ours[((b / 4) * 4 + i / 4) * IMAGE_SIZE + (b % 4) * 4 + i % 4] = pixels[i];
        }
        std::vector<uint8_t> theirs;
        std::wstring name = L"enc" + std::wstring(c.fourCc, c.fourCc + 4);
        if (!DecodeOutside(name, MakeDds(c.fourCc, words), &theirs))
            GTEST_SKIP() << "ImageMagick is not reachable from here";
        unsigned worst = 0;
        for (unsigned i = 0; i < IMAGE_SIZE * IMAGE_SIZE; ++i) {
            uint32_t p = ours[i];
            unsigned want[4] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24};
            for (unsigned ch = want[3] ? 0 : 3; ch < 4; ++ch) {
                unsigned d = (unsigned)std::abs((int)want[ch] - (int)theirs[i * 4 + ch]);
                worst = d > worst ? d : worst;
            }
        }
        EXPECT_LE(worst, 1u) << c.fourCc;
    }
}

TEST_F(ImgDxtDds, Dxt1) { Compare("DXT1", IMG_DXT_ALPHA_ONE_BIT, 2); }
TEST_F(ImgDxtDds, Dxt3) { Compare("DXT3", IMG_DXT_ALPHA_EXPLICIT, 4); }
TEST_F(ImgDxtDds, Dxt5) { Compare("DXT5", IMG_DXT_ALPHA_INTERP, 4); }

}  // namespace
