#pragma once

#include "service/faults.h"

#include <string>
#include <vector>

namespace pevo::service {

struct Options {
    std::string dataPath;
    int portalPort = 8049;
    int miniHomePort = 8050;
    std::string logPath; // empty: no request log
    std::vector<Fault> faults;
    std::vector<int> generatedMembers; // friend counts, in the order given
    bool help = false; // -h or --help: print usageText() and nothing else
};

// Reads "[--data FILE] [--portal-port N] [--minihome-port N] [--log FILE]
// [--fault PATH=KIND]... [--generate-member FRIENDS]... | -h | --help".
// Throws std::invalid_argument with the reason on a bad command line.
Options parseOptions(const std::vector<std::string> &arguments, const std::string &defaultDataPath);

// What --help prints (and the manual page is made from): every option, the
// fault kinds and the members file's columns.
std::string usageText();

// The members file used without --data: the one installed with the program
// (share/pevo/members.tsv beside its bin folder) when there is one, else
// buildDefault, the source tree's.
std::string defaultDataPath(const std::string &programPath, const std::string &buildDefault);

} // namespace pevo::service
