#pragma once
// The program's two parts: the launcher (main.cpp), the executable Vorlo,
// which links nothing of Qt, and the program itself (program.cpp), a module
// beside it that the launcher loads by its full path. A later start while a
// game runs on its display hands over in the launcher alone, without loading
// Qt; every other start runs the program.

namespace app {

// The single-instance guard's name.
inline constexpr char uniqueStr[] = "7L0132L-BMZ-13608747-0GN6DKN18X";

// The module's file name in the launcher's folder, and its entry, called as
// main would be.
inline constexpr char programModuleFileName[] = "libvorlo_program.so";
inline constexpr char programEntry[] = "vorlo_program_main";
using ProgramEntry = int (*)(int argc, char** argv);

} // namespace app

extern "C" [[gnu::visibility("default")]] int vorlo_program_main(int argc, char** argv);
