// The error messages logged while a test runs.
#pragma once

#include <string>
#include <vector>

#include "base/rtl/log.h"

// Errors() drains the queue into copies and drops other severities, so a second call returns just
// what was logged since the first.
class GrTexLog {
public:
    GrTexLog() : m_queue(LogQueueCreate(0)) {}
    ~GrTexLog() { LogQueueDestroy(m_queue); }
    std::vector<std::wstring> Errors() {
        std::vector<std::wstring> out;
        int severity;
        while (const wchar_t* text = LogQueueGet(m_queue, &severity)) {
            if (severity == LOG_ERROR)
                out.push_back(text);
        }
        return out;
    }

private:
    LogQueue* m_queue;
};
