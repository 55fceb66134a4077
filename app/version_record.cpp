// The program's version record, read back by plat::fileVersion from the
// executable file itself, as a version resource would be. The version is set
// once, in the project's CMake call.
namespace {
[[gnu::used]] const char versionRecord[] = "VORLO-FILEVERSION:" VORLO_FILE_VERSION;
} // namespace
