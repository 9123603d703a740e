#pragma once

// Linux executables carry no version resource, so the build stores one in an
// ELF section of this name: NUL-terminated "path=value" records whose paths
// are the ones VerQueryValue takes, e.g.
// "\StringFileInfo\041203B5\FileVersion=0.0.4.0".
#define PEVO_VERSION_SECTION ".pevo_version"
