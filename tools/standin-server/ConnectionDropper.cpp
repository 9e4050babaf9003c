/*
 * Finds a TCP connection by its two ends and shuts it down. drop() walks /proc/self/fd, so it
 * depends on Linux, turns each entry name into a descriptor number and compares the ends the
 * kernel reports for it. Descriptors that are not sockets drop out when getsockname() fails.
 */
#include "tools/standin-server/ConnectionDropper.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

namespace standin {

namespace {

struct Endpoint {
    std::string address;
    int port = 0;
};

std::optional<Endpoint> endpointOf(const sockaddr_storage& storage) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (storage.ss_family == AF_INET) {
        const auto& inet = reinterpret_cast<const sockaddr_in&>(storage);
        inet_ntop(AF_INET, &inet.sin_addr, text.data(), text.size());
        return Endpoint{text.data(), ntohs(inet.sin_port)};
    }
    if (storage.ss_family == AF_INET6) {
        const auto& inet6 = reinterpret_cast<const sockaddr_in6&>(storage);
        inet_ntop(AF_INET6, &inet6.sin6_addr, text.data(), text.size());
        return Endpoint{text.data(), ntohs(inet6.sin6_port)};
    }
    return std::nullopt;
}

std::optional<Endpoint> localEndpoint(int descriptor) {
    sockaddr_storage storage{};
    socklen_t length = sizeof(storage);
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return std::nullopt;
    }
    return endpointOf(storage);
}

std::optional<Endpoint> peerEndpoint(int descriptor) {
    sockaddr_storage storage{};
    socklen_t length = sizeof(storage);
    if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return std::nullopt;
    }
    return endpointOf(storage);
}

// The whole name has to be a number: "12" passes, while "12a" leaves a character over and gives
// none.
std::optional<int> descriptorNumber(const std::filesystem::path& entry) {
    std::string name = entry.filename().string();
    int number = -1;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size()) {
        return std::nullopt;
    }
    return number;
}

// Addresses are compared as text, so `remoteAddress` must be spelled as inet_ntop() writes it. A
// listening socket shares the local port but has no peer, and so never matches.
bool isConnection(int descriptor, int localPort, const std::string& remoteAddress, int remotePort) {
    auto local = localEndpoint(descriptor);
    if (!local || local->port != localPort) {
        return false;
    }
    auto peer = peerEndpoint(descriptor);
    return peer && peer->port == remotePort && peer->address == remoteAddress;
}

} // namespace

bool ConnectionDropper::drop(int localPort, const std::string& remoteAddress, int remotePort) {
    std::error_code error;
    // If the directory cannot be opened, the error code keeps this from throwing and the loop does
    // not run.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        auto descriptor = descriptorNumber(entry.path());
        if (descriptor && isConnection(*descriptor, localPort, remoteAddress, remotePort)) {
            // shutdown() leaves the descriptor number taken, so the owner's later close cannot hit
            // another file that was given the same number.
            return shutdown(*descriptor, SHUT_RDWR) == 0;
        }
    }
    return false;
}

} // namespace standin
