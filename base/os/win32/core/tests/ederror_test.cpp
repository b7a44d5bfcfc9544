/*
 * Runs failing assertions in death-test children and checks from the parent what they leave
 * behind: exit code, message text and, for one of them, the absence of a file. The report hook is
 * set only inside a child, so the other tests keep the default.
 */
#include "base/os/win32/core/ederror.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

namespace {

const char s_markerFile[] = "ederror_test_destructor.txt";

// Writes a file when destroyed at exit: proves whether exit-time destructors ran.
struct CExitWriter {
    ~CExitWriter() {
        if (FILE* f = fopen(s_markerFile, "w")) {
            fputs("destructor ran", f);
            fclose(f);
        }
    }
};

void AssertWithExitObject() {
    // A function-local static is built on the first call, so its destructor is registered in the
    // child just before the assertion fails.
    static CExitWriter s_writer;
    (void)s_writer;
    ErrAssert("index < m_count", "base\\rtl\\array", 42);
}

}  // namespace

TEST(ErrAssertDeath, ExitCodeIsOneAndNoExitDestructorRuns) {
    // A marker left by an earlier run would fail the last check.
    DeleteFileA(s_markerFile);
    EXPECT_EXIT(AssertWithExitObject(), testing::ExitedWithCode(1),
                "index < m_count \\(base.rtl.array:42\\)");
    EXPECT_EQ(GetFileAttributesA(s_markerFile), INVALID_FILE_ATTRIBUTES);
}

TEST(ErrAssertDeath, NullFileNamesTheErrorModule) {
    // Four backslashes in the literal reach the regex as two, which match one in the message.
    EXPECT_EXIT(ErrAssert("x", nullptr, 7), testing::ExitedWithCode(1),
                "\\(base\\\\os\\\\win32\\\\exe\\\\errdump\\\\ederror:7\\)");
}

TEST(ErrAssertDeath, MacroPassesExpressionAndTreeRelativeFile) {
    int count = 0;
    EXPECT_EXIT(ASSERT(count > 0), testing::ExitedWithCode(1),
                "count > 0 \\(base/os/win32/core/tests/ederror_test.cpp:\\d+\\)");
}

static void CountingReport(const char kind[], const char expr[], const char*, int) {
    fprintf(stderr, "report:%s:%s\n", kind, expr);
    fflush(stderr);
}

TEST(ErrAssertDeath, ReportHookRunsBeforeTheEnd) {
    EXPECT_EXIT(
        {
            ErrSetReportProc(CountingReport);
            ErrAssert("hooked", nullptr, 1);
        },
        testing::ExitedWithCode(1), "report:Assertion:hooked");
}
