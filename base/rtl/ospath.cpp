#include "base/rtl/ospath.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"

// Writes into a sized buffer, dropping what does not fit; the terminator
// always has room.
namespace {
struct CPathWriter {
    wchar_t* m_dst;
    unsigned m_pos = 0;
    unsigned m_max;

    CPathWriter(wchar_t dst[], unsigned chars) : m_dst(dst), m_max(chars - 1) { dst[0] = 0; }
    ~CPathWriter() { m_dst[m_pos] = 0; }
    void Put(wchar_t ch) {
        if (m_pos < m_max)
            m_dst[m_pos++] = ch;
    }
    void Put(const wchar_t text[]) {
        while (*text)
            Put(*text++);
    }
    // Rebuilt paths use backslashes only.
    void PutPath(const wchar_t text[]) {
        for (; *text; ++text)
            Put(*text == L'/' ? L'\\' : *text);
    }
};
}  // namespace

// "\\server\share" or "\\server"; the server name must not be empty, and the
// share is only taken when it is not, so the drive never ends in a slash.
static unsigned UncDriveLen(const wchar_t path[]) {
    if (!PathIsSlash(path[0]) || !PathIsSlash(path[1]) || !path[2] || PathIsSlash(path[2]))
        return 0;
    unsigned i = 2;
    while (path[i] && !PathIsSlash(path[i]))
        ++i;
    if (PathIsSlash(path[i]) && path[i + 1] && !PathIsSlash(path[i + 1])) {
        ++i;
        while (path[i] && !PathIsSlash(path[i]))
            ++i;
    }
    return i;
}

static unsigned DriveLen(const wchar_t path[]) {
    if (unsigned len = UncDriveLen(path))
        return len;
    if (path[0] && !PathIsSlash(path[0]) && path[1] == L':')
        return 2;
    return 0;
}

bool PathIsRelative(const wchar_t path[]) {
    ASSERT(path);
    if (!path[0])
        return true;
    if (PathIsSlash(path[0]))
        return false;
    return path[1] != L':';
}

const wchar_t* OsPathGetFileName(const wchar_t path[]) {
    ASSERT(path);
    const wchar_t* name = path + UncDriveLen(path);
    for (const wchar_t* p = name; *p; ++p) {
        if (PathIsSlash(*p) || *p == L':')
            name = p + 1;
    }
    return name;
}

wchar_t* OsPathGetFileName(wchar_t path[]) {
    return const_cast<wchar_t*>(OsPathGetFileName(const_cast<const wchar_t*>(path)));
}

const wchar_t* OsPathGetExtension(const wchar_t path[]) {
    const wchar_t* name = OsPathGetFileName(path);
    const wchar_t* dot = StrChrR(name, L'.');
    return dot ? dot : name + StrLen(name);
}

wchar_t* OsPathGetExtension(wchar_t path[]) {
    return const_cast<wchar_t*>(OsPathGetExtension(const_cast<const wchar_t*>(path)));
}

static void CopyPart(wchar_t dst[], unsigned chars, const wchar_t source[], size_t len) {
    if (!dst)
        return;
    size_t count = len < chars - 1 ? len : chars - 1;
    memcpy(dst, source, count * sizeof(wchar_t));
    dst[count] = 0;
}

void OsPathSplitPath(const wchar_t path[], wchar_t drive[], wchar_t folder[], wchar_t name[], wchar_t ext[]) {
    ASSERT(path);
    ASSERT(path != drive);
    ASSERT(path != folder);
    ASSERT(path != name);
    ASSERT(path != ext);

    unsigned driveLen = DriveLen(path);
    const wchar_t* folderStart = path + driveLen;
    const wchar_t* nameStart = folderStart;
    const wchar_t* end = folderStart;
    for (; *end; ++end) {
        if (PathIsSlash(*end))
            nameStart = end + 1;
    }
    const wchar_t* dot = nullptr;
    for (const wchar_t* p = nameStart; p < end; ++p) {
        if (*p == L'.')
            dot = p;
    }
    const wchar_t* extStart = dot ? dot : end;

    CopyPart(drive, PATH_MAX_CHARS, path, driveLen);
    if (drive) {
        // A cut inside "\\server\share" could end on its separator.
        unsigned len = StrLen(drive);
        while (len && PathIsSlash(drive[len - 1]))
            drive[--len] = 0;
    }
    CopyPart(folder, PATH_MAX_CHARS, folderStart, nameStart - folderStart);
    CopyPart(name, PATH_NAME_CHARS, nameStart, extStart - nameStart);
    CopyPart(ext, PATH_NAME_CHARS, extStart, end - extStart);
}

void OsPathMakePath(wchar_t dst[], unsigned dstChars, const wchar_t drive[], const wchar_t folder[],
                    const wchar_t name[], const wchar_t ext[]) {
    ASSERT(dst);
    ASSERT(dstChars);
    ASSERT(dst != drive);
    ASSERT(dst != folder);
    ASSERT(dst != name);
    ASSERT(dst != ext);

    CPathWriter out(dst, dstChars);
    if (drive && *drive) {
        ASSERT_TEXT(!PathIsSlash(drive[StrLen(drive) - 1]), "!IsSlash(path[-1])");
        out.PutPath(drive);
    }
    if (folder && *folder) {
        out.PutPath(folder);
        if (!PathIsSlash(folder[StrLen(folder) - 1]))
            out.Put(L'\\');
    }
    if (name && *name)
        out.PutPath(PathIsSlash(*name) ? name + 1 : name);
    if (ext && *ext) {
        if (*ext != L'.')
            out.Put(L'.');
        out.PutPath(ext);
    }
}

// The end of the component that starts at pos: the next separator or len.
static unsigned ComponentEnd(const wchar_t path[], unsigned pos, unsigned len) {
    while (pos < len && !PathIsSlash(path[pos]))
        ++pos;
    return pos;
}

bool OsPathMakeRelative(wchar_t dst[], unsigned fromFlags, const wchar_t from[], unsigned toFlags,
                        const wchar_t to[], unsigned dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    ASSERT(from);
    ASSERT(to);
    ASSERT(dst != from);
    ASSERT(dst != to);
    (void)toFlags;
    dst[0] = 0;

    unsigned fromLen = (fromFlags & PATH_REL_FOLDER) ? StrLen(from) : (unsigned)(OsPathGetFileName(from) - from);
    unsigned toLen = StrLen(to);

    // The end of the last leading component both share, counted in from.
    bool shared = false;
    unsigned prefix = 0;
    for (unsigned f = 0, t = 0;;) {
        unsigned fEnd = ComponentEnd(from, f, fromLen);
        unsigned tEnd = ComponentEnd(to, t, toLen);
        if (fEnd - f != tEnd - t || StrCmpI(from + f, to + t, fEnd - f))
            break;
        shared = true;
        prefix = fEnd;
        if (fEnd == fromLen || tEnd == toLen)
            break;
        f = fEnd + 1;
        t = tEnd + 1;
    }
    if (!shared)
        return false;
    if (prefix == 2 && from[1] == L':')
        prefix = 3;  // the drive's root separator
    if (!prefix)
        return false;

    CPathWriter out(dst, dstChars);
    if (prefix >= fromLen) {
        out.Put(L'.');
    } else {
        bool first = true;
        unsigned pos = PathIsSlash(from[prefix]) ? prefix + 1 : prefix;
        while (pos < fromLen) {
            unsigned end = ComponentEnd(from, pos, fromLen);
            if (end > pos) {
                if (!first)
                    out.Put(L'\\');
                out.Put(L"..");
                first = false;
            }
            pos = end + 1;
        }
    }
    if (toLen <= prefix)
        return true;
    unsigned start = PathIsSlash(to[prefix]) ? prefix : prefix - 1;
    ASSERT_TEXT(PathIsSlash(to[start]), "IsSlash(to[prefixLength])");
    out.Put(to + start);
    return true;
}
