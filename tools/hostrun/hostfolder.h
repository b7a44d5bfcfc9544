#pragma once

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

// For tests under Wine: a scratch folder of this host seen from both sides
// (<cache>/tmp/<name>-<pid> on the host is Z:\...\<name>-<pid> to the test),
// and a way to run this host's own tools (ImageMagick, sox) in it as judges
// of what we wrote. The folder goes, with all the test made inside, when the
// object does.
class HostFolder {
public:
    explicit HostFolder(const char* name)
        : HostFolder(At{ScratchRoot() + "/" + name + "-" + std::to_string(GetCurrentProcessId())}) {}
    // A folder of the caller's choosing, by its path on this host (Z: is the
    // host's root).
    struct At {
        std::string unixPath;
    };
    explicit HostFolder(const At& at) : unix_(at.unixPath), win_(WinPath(at.unixPath)) {
        CreateDirectoryA(win_.c_str(), nullptr);
    }
    ~HostFolder() { Remove(win_); }
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    std::string Win(const std::string& file) const { return win_ + "\\" + file; }
    std::string Unix(const std::string& file) const { return unix_ + "/" + file; }

    // A folder of the run's cache on this host that outlives the tests (the
    // content generator keeps its drawings there), by its path on this host.
    static std::string KeptPath(const char* name) { return ScratchRoot() + "/" + name; }

    static bool HaveTool(const char* unixPath) {
        return GetFileAttributesA(WinPath(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // Runs a shell script of our own fixed text natively (Wine starts Unix
    // programs through `start /unix`) and waits for the marker file it
    // leaves last, since Wine hands back no process to wait for, at most
    // `timeoutMs` (long encodes on a busy machine take longer than the default).
    bool Run(const std::string& script, unsigned timeoutMs = 60000) const {
        const std::string marker = Win("done");
        DeleteFileA(marker.c_str());
        const std::string text = script + "\ntouch '" + Unix("done") + "'\n";
        if (!Write("run.sh", text.data(), text.size()))
            return false;
        std::string command = "cmd.exe /c start /unix /bin/sh " + Unix("run.sh");
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &process))
            return false;
        WaitForSingleObject(process.hProcess, timeoutMs);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        for (unsigned waited = 0; waited < timeoutMs; waited += 10) {
            if (GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES)
                return true;
            Sleep(10);
        }
        return false;
    }

    // A file the program under test just read may still be held by its file
    // layer (which opens for writing first, without sharing): such a refusal
    // passes in a moment.
    bool Write(const std::string& file, const void* data, size_t size) const {
        FILE* f = std::fopen(Win(file).c_str(), "wb");
        for (unsigned tries = 0; !f && errno == EACCES && tries < 200; ++tries) {
            Sleep(25);
            f = std::fopen(Win(file).c_str(), "wb");
        }
        if (!f)
            return false;
        const bool ok = std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && ok;
    }

    std::vector<uint8_t> Read(const std::string& file) const {
        std::vector<uint8_t> bytes;
        if (FILE* f = std::fopen(Win(file).c_str(), "rb")) {
            // In one piece: references of long streams run to a hundred megabytes.
            if (std::fseek(f, 0, SEEK_END) == 0) {
                const long size = std::ftell(f);
                if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
                    bytes.resize((size_t)size);
                    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
                }
            }
            std::fclose(f);
        }
        return bytes;
    }

private:
    static std::string WinPath(const std::string& unixPath) {
        std::string path = "Z:" + unixPath;
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        return path;
    }
    // The run's own cache (tools/wine/run's QM_CACHE), else /tmp: Wine numbers
    // its processes afresh for every prefix, so two clones' runs side by side
    // would share /tmp/<name>-<pid>.
    static std::string ScratchRoot() {
        char cache[MAX_PATH];
        const DWORD length = GetEnvironmentVariableA("QM_CACHE", cache, MAX_PATH);
        if (length == 0 || length >= MAX_PATH || cache[0] != '/')
            return "/tmp";
        const std::string root = std::string(cache, length) + "/tmp";
        CreateDirectoryA(WinPath(root).c_str(), nullptr);
        return root;
    }
    static void Remove(const std::string& folder) {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName, path = folder + "\\" + name;
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileA(path.c_str());
                else if (name != "." && name != "..")
                    Remove(path);
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
        RemoveDirectoryA(folder.c_str());
    }

    std::string unix_;
    std::string win_;
};
