#include "platform/web/LoopbackPeerOwner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"

namespace web {

namespace {

// The kernel answers at once; this only keeps a lookup from waiting for
// ever on a kernel that never does.
constexpr long kAnswerLimitMicroseconds = 500 * 1000;

struct SocketFacts {
    unsigned uid = 0;
    unsigned state = 0;
    inet_diag_sockid id{};
};

// The kernel's facts about the one IPv4 TCP socket whose own address is
// `own` and whose far end is `far` (zero for a listening socket).
std::optional<SocketFacts> lookUp(const sockaddr_in& own, const sockaddr_in& far) {
    const fnd::FileDescriptor netlink(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!netlink.valid()) {
        return std::nullopt;
    }
    const timeval limit{0, kAnswerLimitMicroseconds};
    ::setsockopt(netlink.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST;
    question.request.sdiag_family = AF_INET;
    question.request.sdiag_protocol = IPPROTO_TCP;
    question.request.idiag_states = ~0u;
    question.request.id.idiag_src[0] = own.sin_addr.s_addr;
    question.request.id.idiag_sport = own.sin_port;
    question.request.id.idiag_dst[0] = far.sin_addr.s_addr;
    question.request.id.idiag_dport = far.sin_port;
    question.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    question.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink.get(), &question, sizeof question, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof question)) {
        return std::nullopt;
    }
    alignas(nlmsghdr) char answer[8192];
    ssize_t length = -1;
    do {
        length = ::recv(netlink.get(), answer, sizeof answer, 0);
    } while (length < 0 && errno == EINTR);
    // An error message (no such socket) carries no facts.
    for (auto* message = reinterpret_cast<nlmsghdr*>(answer); length > 0 && NLMSG_OK(message, length);
         message = NLMSG_NEXT(message, length)) {
        if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            continue;
        }
        const auto* facts = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
        return SocketFacts{facts->idiag_uid, facts->idiag_state, facts->id};
    }
    return std::nullopt;
}

// The same from the table of every TCP socket, for a kernel that answers
// no single lookups.
std::optional<unsigned> uidFromTable(const sockaddr_in& peer, const sockaddr_in& local) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        unsigned int slot = 0;
        unsigned int localAddress = 0;
        unsigned int localPort = 0;
        unsigned int remoteAddress = 0;
        unsigned int remotePort = 0;
        unsigned int state = 0;
        unsigned long uid = 0;
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ..."
        if (std::sscanf(line.c_str(), " %u: %8X:%4X %8X:%4X %2X %*8X:%*8X %*2X:%*8X %*8X %lu", &slot,
                        &localAddress, &localPort, &remoteAddress, &remotePort, &state, &uid) != 7) {
            continue;
        }
        // The addresses are printed as the kernel holds them, the ports in
        // host order.
        if (localAddress == peer.sin_addr.s_addr && localPort == ntohs(peer.sin_port) &&
            remoteAddress == local.sin_addr.s_addr && remotePort == ntohs(local.sin_port)) {
            return static_cast<unsigned>(uid);
        }
    }
    return std::nullopt;
}

} // namespace

LoopbackPeerOwner::LoopbackPeerOwner(const sockaddr_in& listening) {
    const auto facts = lookUp(listening, sockaddr_in{});
    indexed_ = facts && facts->state == TCP_LISTEN && facts->uid == ::geteuid();
    if (!indexed_) {
        fnd::Log::warning("web: the kernel's socket index does not answer here; the engine's proxy reads the "
                          "table of every socket to find who connects to it");
    }
}

std::optional<unsigned> LoopbackPeerOwner::of(const sockaddr_in& peer, const sockaddr_in& local) const {
    if (!indexed_) {
        return uidFromTable(peer, local);
    }
    const auto facts = lookUp(peer, local);
    // Only the connection itself: not a listening socket the lookup may fall
    // back on, nor one that has closed (whose owner the kernel no longer
    // keeps).
    if (!facts || facts->state == TCP_LISTEN || facts->state == TCP_TIME_WAIT ||
        facts->id.idiag_sport != peer.sin_port || facts->id.idiag_dport != local.sin_port ||
        facts->id.idiag_src[0] != peer.sin_addr.s_addr || facts->id.idiag_dst[0] != local.sin_addr.s_addr) {
        return std::nullopt;
    }
    return facts->uid;
}

} // namespace web
