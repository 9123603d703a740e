#include "service/options.h"

#include <charconv>
#include <stdexcept>

namespace pevo::service {

namespace {

int parsePort(const std::string &option, const std::string &text)
{
    int port = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
        throw std::invalid_argument(option + " needs a port number from 0 to 65535: " + text);
    return port;
}

} // namespace

Options parseOptions(const std::vector<std::string> &arguments, const std::string &defaultDataPath)
{
    Options options;
    options.dataPath = defaultDataPath;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &option = arguments[i];
        if (option != "--data" && option != "--portal-port" && option != "--minihome-port"
            && option != "--log")
            throw std::invalid_argument("unknown option: " + option);
        if (i + 1 == arguments.size())
            throw std::invalid_argument(option + " needs a value");
        const std::string &value = arguments[++i];
        if (option == "--data")
            options.dataPath = value;
        else if (option == "--log")
            options.logPath = value;
        else if (option == "--portal-port")
            options.portalPort = parsePort(option, value);
        else
            options.miniHomePort = parsePort(option, value);
    }
    return options;
}

} // namespace pevo::service
