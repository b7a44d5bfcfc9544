// ImageMagick on this host as the judge of image files the tests write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False when the tool is missing: the caller skips.
bool ImageJudgeAvailable();
// What ImageMagick reads in the file's bytes: "<width>x<height> <pixel at (x, y)>",
// the pixel as it prints it (for example "srgb(192,176,160)"); empty on failure.
std::string ImageJudgeDescribe(const std::vector<uint8_t>& file, const char extension[], unsigned x, unsigned y);
// Converts the file's bytes into an image file on this host (a Unix path), without metadata.
bool ImageJudgeConvert(const std::vector<uint8_t>& file, const char extension[], const char unixPath[]);
