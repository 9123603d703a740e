/*
 * Turns the command line into an Options value, starting from the struct's defaults and the
 * caller's data path. The loop in parseOptions reads arguments in pairs, an option name and its
 * value, and hands each value to a helper that checks it before it is stored. The first bad
 * argument throws, so a caller gets either complete options or an exception.
 */
#include "service/options.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace pevo::service {

namespace {

// Each generated friend is a member of its own; a million keeps the stand-in's memory sane.
constexpr int kMaxGeneratedFriends = 1000000;

int parsePort(const std::string &option, const std::string &text)
{
    // from_chars skips no spaces and stops at the first character that is not a digit, so
    // comparing end with the text's end rejects input such as "80a". 70000 fits an int but fails
    // the range check; 0 is accepted.
    int port = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
        throw std::invalid_argument(option + " needs a port number from 0 to 65535: " + text);
    return port;
}

void addFault(std::vector<Fault> &faults, Fault fault)
{
    // Faults are told apart by path alone: a second one for the same path is refused even when its
    // kind differs.
    for (const Fault &known : faults) {
        if (known.path == fault.path)
            throw std::invalid_argument("--fault given twice for " + fault.path);
    }
    faults.push_back(std::move(fault));
}

void addGeneratedMember(std::vector<int> &counts, const std::string &text)
{
    int friends = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), friends);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || friends < 0
        || friends > kMaxGeneratedFriends)
        throw std::invalid_argument("--generate-member needs a friend count from 0 to "
            + std::to_string(kMaxGeneratedFriends) + ": " + text);
    // Compares the parsed numbers, not the texts, so "5" and "05" count as the same. The count
    // forms the generated member's email, which must be unique.
    if (std::find(counts.begin(), counts.end(), friends) != counts.end())
        throw std::invalid_argument("--generate-member given twice for " + text);
    counts.push_back(friends);
}

} // namespace

Options parseOptions(const std::vector<std::string> &arguments, const std::string &defaultDataPath)
{
    Options options;
    options.dataPath = defaultDataPath;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &option = arguments[i];
        // A new option must be added here and in the chain below, whose last branch takes whatever
        // is left as the mini-home port.
        if (option != "--data" && option != "--portal-port" && option != "--minihome-port"
            && option != "--log" && option != "--fault" && option != "--generate-member")
            throw std::invalid_argument("unknown option: " + option);
        if (i + 1 == arguments.size())
            throw std::invalid_argument(option + " needs a value");
        // Steps past the value, so the loop's own increment lands on the next option. A repeated
        // --data, --log or port option overwrites the earlier value, while the other two add to
        // their lists.
        const std::string &value = arguments[++i];
        if (option == "--data")
            options.dataPath = value;
        else if (option == "--log")
            options.logPath = value;
        else if (option == "--fault")
            addFault(options.faults, parseFault(value));
        else if (option == "--generate-member")
            addGeneratedMember(options.generatedMembers, value);
        else if (option == "--portal-port")
            options.portalPort = parsePort(option, value);
        else
            options.miniHomePort = parsePort(option, value);
    }
    return options;
}

} // namespace pevo::service
