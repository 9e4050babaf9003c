#pragma once

#include <netinet/in.h>

#include <optional>

namespace web {

// Who owns the far end of a TCP connection accepted on loopback: the user
// whose process opened the socket that connected. The kernel's socket index
// is asked for that one socket (sock_diag), so that an answer costs the same
// however many sockets the machine holds; another user with thousands of
// them cannot slow each lookup down. Where the kernel answers no such
// question, the table of every TCP socket is read instead.
//
// Thread-safe.
class LoopbackPeerOwner {
public:
    // Asks the kernel once, about the listening socket at `listening`,
    // whether it answers lookups of one socket.
    explicit LoopbackPeerOwner(const sockaddr_in& listening);

    // The uid owning the socket at `peer` that is connected to ours at
    // `local`; none when no such connection is open.
    std::optional<unsigned> of(const sockaddr_in& peer, const sockaddr_in& local) const;

    // Whether lookups go to the socket index rather than the whole table.
    bool isIndexed() const { return indexed_; }

private:
    bool indexed_ = false;
};

} // namespace web
