#pragma once

#include <string>

namespace standin {

// Cuts one of this process's TCP connections, found by its two ends, so that
// the peer sees the connection close without any reply. The HTTP library does
// not hand its handlers the socket, so the socket is looked up among the
// process's open descriptors.
class ConnectionDropper {
public:
    // Shuts down both directions of the connection whose local port is
    // `localPort` and whose peer is `remoteAddress`:`remotePort`. The owner of
    // the descriptor still closes it. Returns false when no such connection
    // is open.
    static bool drop(int localPort, const std::string& remoteAddress, int remotePort);
};

} // namespace standin
