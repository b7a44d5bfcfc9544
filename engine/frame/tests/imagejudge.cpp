// Apart from the frame headers: the host-folder helper brings the Windows
// headers, whose names collide with the frame system's.
#include "engine/frame/tests/imagejudge.h"

#include "tools/hostrun/hostfolder.h"

namespace {

// Hands image bytes to ImageMagick's convert and brings back what it makes of them. Both the
// describing and the converting call write the bytes into a HostFolder of their own, under a name
// whose extension tells the tool the format, and run a shell command on that file's Unix path. A
// failed write or run ends as an empty string or false.
const char CONVERT[] = "/usr/local/bin/convert";

}  // namespace

bool ImageJudgeAvailable() {
    return HostFolder::HaveTool(CONVERT);
}

std::string ImageJudgeDescribe(const std::vector<uint8_t>& file, const char extension[], unsigned x, unsigned y) {
    HostFolder folder("qm_frame_image");
    const std::string name = std::string("image.") + extension;
    if (!folder.Write(name, file.data(), file.size()))
        return {};
    const std::string format = "%wx%h %[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]";
    // The single quotes keep the shell from splitting the format at its space or touching its
    // braces; the answer goes through out.txt to be read back.
    if (!folder.Run(std::string(CONVERT) + " " + folder.Unix(name) + " -format '" + format + "' info: > " +
                    folder.Unix("out.txt")))
        return {};
    const std::vector<uint8_t> out = folder.Read("out.txt");
    std::string text(out.begin(), out.end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

bool ImageJudgeConvert(const std::vector<uint8_t>& file, const char extension[], const char unixPath[]) {
    HostFolder folder("qm_frame_image");
    const std::string name = std::string("image.") + extension;
    if (!folder.Write(name, file.data(), file.size()))
        return false;
    return folder.Run(std::string(CONVERT) + " " + folder.Unix(name) + " -strip '" + unixPath + "'");
}
