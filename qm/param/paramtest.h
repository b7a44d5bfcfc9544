// What the command-line options offer tests.
#pragma once

// Parses the given arguments as ParamParse parses the process's (the
// text holds no program name), whether or not a parse ran before.
void ParamTestParse(const wchar_t args[]);
