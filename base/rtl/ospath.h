// Path text: splitting, joining and comparing UTF-16 paths without asking the
// system. Sizes are in characters and include the terminator; every write cuts
// to its destination and terminates. Both '/' and '\' separate; results that
// are rebuilt use '\' only.
#pragma once

// The system-wide path limit, terminator included.
const unsigned PATH_MAX_CHARS = 260;
// A file name or an extension of a split path, terminator included.
const unsigned PATH_NAME_CHARS = 256;

inline bool PathIsSlash(wchar_t ch) {
    return ch == L'/' || ch == L'\\';
}

// Empty and drive-less, root-less paths are relative; "C:foo" is not.
bool PathIsRelative(const wchar_t path[]);

// The text after the last '/', '\' or ':' (a leading \\server\share counts as a whole).
const wchar_t* OsPathGetFileName(const wchar_t path[]);
wchar_t* OsPathGetFileName(wchar_t path[]);
// The last '.' of the file name, or the end of the text.
const wchar_t* OsPathGetExtension(const wchar_t path[]);
wchar_t* OsPathGetExtension(wchar_t path[]);

// Any destination may be null. drive and folder hold PATH_MAX_CHARS, name and
// ext PATH_NAME_CHARS. The drive is "\\server\share" (never ending in a slash),
// "X:" or empty; the folder keeps its trailing separator; the extension keeps
// its dot. None of the destinations may be the path.
void OsPathSplitPath(const wchar_t path[], wchar_t drive[], wchar_t folder[], wchar_t name[], wchar_t ext[]);

// Joins the parts that are given: the drive, the folder with a '\' added, the
// name without one leading slash, the extension with a '.' added. Every '/'
// becomes '\'. None of the parts may be the destination.
void OsPathMakePath(wchar_t dst[], unsigned dstChars, const wchar_t drive[], const wchar_t folder[],
                    const wchar_t name[], const wchar_t ext[]);

// OsPathMakeRelative: from names a folder, not a file.
const unsigned PATH_REL_FOLDER = 2;

// Writes the way from the folder of `from` to `to` ("..\c\d", ".", "\y.txt");
// false with an empty destination when the paths share no leading component.
// The to-path flags are ignored.
bool OsPathMakeRelative(wchar_t dst[], unsigned fromFlags, const wchar_t from[], unsigned toFlags,
                        const wchar_t to[], unsigned dstChars);
