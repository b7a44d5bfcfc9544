// Collects log lines while it lives, for tests and benchmarks that check what
// was logged. Needs nothing but the log.
#pragma once

#include <string>
#include <vector>

#include "base/rtl/log.h"

class CLogCapture {
public:
    CLogCapture() : m_queue(LogQueueCreate(0)) {}
    ~CLogCapture() { LogQueueDestroy(m_queue); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    bool Saw(const wchar_t text[]) { return Count(text) != 0; }
    // Lines so far that contain the text.
    unsigned Count(const wchar_t text[]) {
        int severity;
        while (const wchar_t* line = LogQueueGet(m_queue, &severity))
            m_lines.push_back(line);
        unsigned count = 0;
        for (const std::wstring& line : m_lines)
            count += line.find(text) != std::wstring::npos;
        return count;
    }

private:
    LogQueue* m_queue;
    std::vector<std::wstring> m_lines;
};
