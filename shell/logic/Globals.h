#pragma once

// The stored settings and the run-time state that the shell's units share.

#include <QString>

#include <array>
#include <cstdint>

namespace kvl {

struct TOptionSettings {
    int32_t UnitSystem = 1;       // 1 primary units, 2 secondary units
    int32_t IncludeHeader = 0;
    int32_t IncludeSimCard = 0;
    uint8_t Reserved1 = 1;        // written as 1
    std::array<uint8_t, 3> Reserved3{};
    int16_t EditorFontSize = 10;
    int16_t EditorFontIndex = 1;  // -1: none chosen ("Courier New")
};

struct TDirectorySettings {
    // 0 engine, 1 DORVIK or MOLTERA, 2 ZELMOR, 3 VORLIX, 4 WAXEL, 5 SHEDRA, 6 unused
    std::array<QString, 7> Directories;
    int32_t LinkCount = 5;
    std::array<QString, 5> LinkApps;
    std::array<uint32_t, 4> EditorColors{};  // platform colour numbers
    std::array<int32_t, 4> EditorStyles{};   // 0 normal, 1 bold, 2 italic, 3 underline
    std::array<uint8_t, 8> Reserved8{};
    std::array<uint8_t, 10> Reserved10{};
    std::array<uint8_t, 2> Padding{};
};

// Stored settings (KVLSHELL.DFT).
extern TOptionSettings OptionSettings;
extern std::array<QString, 9> Commands;   // 0 compile, 1 rebuild, 2 user command
extern TDirectorySettings DirectorySettings;
// In memory only: glyph bitmaps of the application links 1 to 4.
extern std::array<QString, 5> LinkGlyphs;

// Installation settings, not stored in KVLSHELL.DFT.
extern bool UseMoltera;
extern QString WebSiteAddress;

// Run-time state set at start-up.
extern QString ProgramDir;     // program directory, no trailing separator
extern bool FormikMode;
inline const char* const VersionText = "3.076";

}  // namespace kvl
