#include "shell/logic/Globals.h"

#ifndef KVL_USE_MOLTERA_DEFAULT
#define KVL_USE_MOLTERA_DEFAULT 0
#endif
#ifndef KVL_WEBSITE_ADDRESS
#define KVL_WEBSITE_ADDRESS ""
#endif

namespace kvl {

TOptionSettings OptionSettings;
std::array<QString, 9> Commands;
TDirectorySettings DirectorySettings;
std::array<QString, 5> LinkGlyphs;

// Chosen when the system is built for a site (see shell/CMakeLists.txt).
bool UseMoltera = KVL_USE_MOLTERA_DEFAULT != 0;
QString WebSiteAddress = QStringLiteral(KVL_WEBSITE_ADDRESS);

QString ProgramDir;
bool FormikMode = false;

}  // namespace kvl
