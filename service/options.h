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
};

// Reads "[--data FILE] [--portal-port N] [--minihome-port N] [--log FILE]
// [--fault PATH=KIND]... [--generate-member FRIENDS]...".
// Throws std::invalid_argument with the reason on a bad command line.
Options parseOptions(const std::vector<std::string> &arguments, const std::string &defaultDataPath);

} // namespace pevo::service
