// Writes the KVLSHELL.DFT that ships with the programs, through the shell's
// own settings writer, to the path given as the first argument.

#include "shell/logic/Lib1.h"
#include "shell/logic/SettingsFiles.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s KVLSHELL.DFT\n", argv[0]);
        return 2;
    }
    kvl::TDftSettings s;
    s.Options.UnitSystem = 1;
    s.Options.EditorFontSize = 10;
    s.Options.EditorFontIndex = 1;  // Courier New
    // Source view: shell commands, disabled commands, comments, keywords.
    uint32_t color = 0;
    const char* const colors[4] = {"BLUE", "GRAY", "GREEN", "NAVY"};
    for (int i = 0; i < 4; ++i) {
        kvl::ColorFromName(QString::fromLatin1(colors[i]), color);
        s.Directories.EditorColors[size_t(i)] = color;
    }
    s.Directories.EditorStyles = {1, 0, 2, 1};
    QString error;
    if (!kvl::saveDftFile(QString::fromLocal8Bit(argv[1]), s, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    return 0;
}
