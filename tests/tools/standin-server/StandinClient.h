#pragma once

#include <httplib.h>

#include <chrono>

#include "platform/foundation/MainLoop.h"

namespace standin_rest {

// A client of the stand-in on loopback whose time-outs only catch a hang:
// the library's own (five seconds to read a reply) are shorter than a reply
// may take on a crowded machine.
inline httplib::Client clientFor(int port) {
    httplib::Client client("127.0.0.1", port);
    const auto hangLimit = std::chrono::seconds(static_cast<int>(fnd::MainLoop::kHangLimitSeconds));
    client.set_connection_timeout(hangLimit);
    client.set_read_timeout(hangLimit);
    client.set_write_timeout(hangLimit);
    return client;
}

} // namespace standin_rest
