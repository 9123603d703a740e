#include "window/version/versionblock.h"

// A version block with only an English (US) table in code page 1200.
[[gnu::section(PEVO_VERSION_SECTION), gnu::used, gnu::retain]] static const char kEnglishBlock[]
    = "\\StringFileInfo\\040904B0\\FileVersion=0.0.4.0";
