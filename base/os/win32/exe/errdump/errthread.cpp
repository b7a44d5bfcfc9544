/*
 * Writes one thread's part of a report: registers, optionally the memory they point at, the code
 * around the instruction pointer, the call trace and the top of the stack. ErrWriteThread first
 * copies the context into a Registers table, which keeps the difference between 32-bit and 64-bit
 * names inside ReadRegisters; the trace takes the context itself. The dumps read memory through
 * ErrReadMemory into a small local buffer, so an unreadable address costs lines and not the
 * report.
 */
#include "base/os/win32/exe/errdump/errreport.h"

#include "base/rtl/mem.h"

namespace {

const unsigned LINE_BYTES = 16;

struct Register {
    const char* name;
    uint64_t value;
};

// The context's registers under their names, in report order: the six
// general ones, the instruction, stack and frame pointers, the segments and flags.
struct Registers {
    // ReadRegisters fills the members by position, so their order here and there must agree.
    Register general[6];
    Register ip, sp, bp;
    Register segments[6];
    uint64_t flags;
};

// Values widen to 64 bits in both builds, so one set of %llx formats serves both.
Registers ReadRegisters(const CONTEXT* c) {
#if defined(_WIN64)
    return {{{"rax", c->Rax}, {"rbx", c->Rbx}, {"rcx", c->Rcx}, {"rdx", c->Rdx}, {"rsi", c->Rsi}, {"rdi", c->Rdi}},
            {"rip", c->Rip}, {"rsp", c->Rsp}, {"rbp", c->Rbp},
            {{"cs", c->SegCs}, {"ss", c->SegSs}, {"ds", c->SegDs}, {"es", c->SegEs}, {"fs", c->SegFs}, {"gs", c->SegGs}},
            c->EFlags};
#else
    return {{{"eax", c->Eax}, {"ebx", c->Ebx}, {"ecx", c->Ecx}, {"edx", c->Edx}, {"esi", c->Esi}, {"edi", c->Edi}},
            {"eip", c->Eip}, {"esp", c->Esp}, {"ebp", c->Ebp},
            {{"cs", c->SegCs}, {"ss", c->SegSs}, {"ds", c->SegDs}, {"es", c->SegEs}, {"fs", c->SegFs}, {"gs", c->SegGs}},
            c->EFlags};
#endif
}

// Little-endian: the bytes 78 56 34 12 give 0x12345678. The last byte is made unsigned first,
// since 0x80 shifted by 24 does not fit an int.
uint32_t Word(const uint8_t bytes[]) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

void WriteRegisterDumps(ErrReport* report, const Registers& regs) {
    for (const Register& reg : regs.general) {
        // Rounded down to a multiple of four: 0x1007 becomes 0x1004, and its first line starts 32
        // bytes lower, at 0xfe4.
        uintptr_t v = (uintptr_t)reg.value & ~(uintptr_t)3;
        // Six lines per register. The offset is signed; a small register value wraps to the top of
        // the address space, where an unreadable line is skipped.
        for (int offset = -32; offset < 64; offset += LINE_BYTES) {
            uint8_t line[LINE_BYTES];
            const uint8_t* address = (const uint8_t*)(v + offset);
            // Goes on, because the next line may lie in another, readable page.
            if (!ErrReadMemory(address, line, LINE_BYTES))
                continue;
            ErrReportPrintf(report, "%s%+3d %p  %08x %08x %08x %08x ", reg.name, offset, address, Word(line),
                            Word(line + 4), Word(line + 8), Word(line + 12));
            ErrReportPrintf(report, "\r\n");
        }
    }
}

// Covers ip - 32 to ip + 63, so the third line starts at the instruction itself. Bytes are printed
// in memory order, not as words, to be read as instructions.
void WriteCode(ErrReport* report, uint64_t ip) {
    const unsigned LINES = 6;
    ErrReportSectionLine(report, "Code");
    for (unsigned i = 0; i < LINES; ++i) {
        const uint8_t* address = (const uint8_t*)(uintptr_t)(ip - 32 + i * LINE_BYTES);
        uint8_t b[LINE_BYTES];
        if (!ErrReadMemory(address, b, LINE_BYTES))
            continue;
        ErrReportPrintf(report,
                        "%p  %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x ", address,
                        b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                        b[14], b[15]);
        ErrReportPrintable(report, b, LINE_BYTES);
        ErrReportPrintf(report, "\r\n");
    }
    ErrReportPrintf(report, "\r\n");
}

// Goes up from the stack pointer, at most 64 lines, and stops at the first unreadable one: the
// stack's memory has ended there.
void WriteStack(ErrReport* report, uint64_t sp) {
    const unsigned STACK_BYTES = 1024;
    ErrReportSectionLine(report, "Stack");
    for (unsigned done = 0; done < STACK_BYTES; done += LINE_BYTES) {
        const uint8_t* address = (const uint8_t*)(uintptr_t)(sp + done);
        uint8_t line[LINE_BYTES];
        if (!ErrReadMemory(address, line, LINE_BYTES))
            break;
        ErrReportPrintf(report, "%p  %08x %08x %08x %08x ", address, Word(line), Word(line + 4), Word(line + 8),
                        Word(line + 12));
        ErrReportPrintable(report, line, LINE_BYTES);
        ErrReportPrintf(report, "\r\n");
    }
    ErrReportPrintf(report, "\r\n");
}

}  // namespace

// The thread handle is only printed. The context is read directly, without ErrReadMemory, so it
// must be readable. The name stands right before "Thread": L"Worker" gives "WorkerThread".
void ErrWriteThread(ErrReport* report, ErrSymbols* symbols, HANDLE thread, const wchar_t name[],
                    const CONTEXT* context, bool registerDumps) {
    Registers r = ReadRegisters(context);
    const Register* g = r.general;
    const Register* s = r.segments;
    ErrReportPrintf(report,
                    "*--> %SThread %#x <--*\r\n"
                    "%s=%08llx %s=%08llx %s=%08llx %s=%08llx %s=%08llx %s=%08llx\r\n"
                    "%s=%08llx %s=%08llx %s=%08llx\r\n"
                    "%s=%04llx %s=%04llx %s=%04llx %s=%04llx %s=%04llx %s=%04llx efl=%08llx\r\n\r\n",
                    name, (unsigned)(uintptr_t)thread, g[0].name, g[0].value, g[1].name, g[1].value, g[2].name,
                    g[2].value, g[3].name, g[3].value, g[4].name, g[4].value, g[5].name, g[5].value, r.ip.name,
                    r.ip.value, r.sp.name, r.sp.value, r.bp.name, r.bp.value, s[0].name, s[0].value, s[1].name,
                    s[1].value, s[2].name, s[2].value, s[3].name, s[3].value, s[4].name, s[4].value, s[5].name,
                    s[5].value, r.flags);
    // Optional, since it adds up to 36 lines, six for each general register.
    if (registerDumps)
        WriteRegisterDumps(report, r);
    ErrReportPrintf(report, "\r\n");
    WriteCode(report, r.ip.value);
    ErrWriteTrace(report, symbols, context);
    WriteStack(report, r.sp.value);
}
