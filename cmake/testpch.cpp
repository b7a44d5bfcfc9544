// Compiles the test programs' shared precompiled header (see QmModule.cmake).
