// Clock texts.
#include "qm/const/consttime.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"

namespace {


}  // namespace

void ConstTimeClockText(uint64_t fileTime, unsigned flags, wchar_t text[CONST_TIME_CLOCK_CHARS]) {
    ASSERT(text);
    OsTimeDesc desc;
    if (flags & CONST_TIME_NO_LOCAL)
        OsTimeToDesc(fileTime, &desc);
    else
        OsTimeToLocalDesc(fileTime, &desc);
    // A zero year marks a time that could not be converted; the buffer still gets its terminator.
    if (!desc.year) {
        text[0] = 0;
        return;
    }
    unsigned hour = (unsigned)desc.hour;
    const wchar_t* marker = L"";
    // The 24-hour flag wins over the AM/PM flag. Otherwise the marker is chosen before the hour is
    // reduced, since 13 % 12 = 1 no longer tells the half of the day. Hours 0 and 12 both reduce
    // to 0 and are shown as 12.
    if (!(flags & OS_TIME_24_HOUR)) {
        if (flags & OS_TIME_AM_PM)
            marker = hour < 12 ? L" AM" : L" PM";
        hour %= 12;
        if (!hour)
            hour = 12;
    }
    StrPrintf(text, CONST_TIME_CLOCK_CHARS, flags & OS_TIME_TWO_DIGIT_HOUR ? L"%02u:%02u%ls" : L"%u:%02u%ls", hour,
              (unsigned)desc.minute, marker);
}

const wchar_t* ConstTimeFormatClock(uint64_t fileTime, unsigned flags) {
    wchar_t text[CONST_TIME_CLOCK_CHARS];
    ConstTimeClockText(fileTime, flags, text);
    return TextEncodeLiteral(text);
}
