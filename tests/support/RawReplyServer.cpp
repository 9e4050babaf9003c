/*
 * Serves raw replies over loopback sockets. One thread accepts clients and starts a worker for
 * each, which runs the shared reply on a Connection and then closes the socket. Socket waits go
 * through waitFor(), which also watches a wake pipe, so the destructor can end blocked threads
 * with a single byte. The ready-made replies that answer call readHead() before send().
 */
#include "support/RawReplyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace velmora::test {

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

// Waits until `socket` is ready for `events` or the wake pipe is readable
// (the server stops); true for the socket.
bool waitFor(int socket, short events, int wake) {
    for (;;) {
        pollfd watched[2] = {{socket, events, 0}, {wake, POLLIN, 0}};
        // There is no time-out: only the socket or the wake pipe ends the wait.
        const int ready = ::poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // The wake pipe wins even when the socket is ready too, so a busy connection cannot delay
        // the stop.
        if (ready < 0 || watched[1].revents != 0) {
            return false;
        }
        // An error or hang-up on the socket also counts as ready; the caller's next socket call
        // then reports it.
        return true;
    }
}

} // namespace

bool RawReplyServer::Connection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (server_.stopping_ || !waitFor(socket_, POLLOUT, server_.wakeRead_)) {
            return false;
        }
        // MSG_NOSIGNAL turns a write to a departed client into an error instead of a SIGPIPE that
        // would end the test program. MSG_DONTWAIT keeps the thread from blocking here, where the
        // wake pipe could not reach it.
        const ssize_t written = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // Counts what the kernel accepted, which can run ahead of what the client has read. A
        // write may take only part of the bytes; the loop sends the rest.
        server_.bytesSent_ += static_cast<std::size_t>(written);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool RawReplyServer::Connection::readHead() {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (server_.stopping_ || !waitFor(socket_, POLLIN, server_.wakeRead_)) {
            return false;
        }
        const ssize_t count = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
            return false;
        }
        if (count > 0) {
            head.append(buffer, static_cast<std::size_t>(count));
        }
    }
    // Whatever arrived after the blank line is dropped: "GET / HTTP/1.1\r\n\r\nabc" leaves "GET /
    // HTTP/1.1".
    head_ = head.substr(0, head.find("\r\n\r\n"));
    return true;
}

void RawReplyServer::Connection::waitForHangUp() {
    char buffer[4096];
    while (!server_.stopping_ && waitFor(socket_, POLLIN, server_.wakeRead_)) {
        // The bytes are read only to be thrown away: a count of 0, which marks the client's close,
        // comes after any data still queued.
        const ssize_t count = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
            return;
        }
    }
}

// When a step fails, no thread starts and port_ stays 0; the destructor copes with whatever was
// opened by then.
RawReplyServer::RawReplyServer(Reply reply) : reply_(std::move(reply)) {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        std::perror("raw reply server: pipe");
        return;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at 0, so the system picks a free one, which getsockname() then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("raw reply server: listen");
        return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptConnections(); });
}

RawReplyServer::~RawReplyServer() {
    // The byte is never read from the pipe, so the pipe stays readable and wakes every thread,
    // including one that starts waiting later.
    stopping_ = true;
    if (wakeWrite_ >= 0) {
        const char wake = 'x';
        while (::write(wakeWrite_, &wake, 1) < 0 && errno == EINTR) {
        }
    }
    // The acceptor goes first because it alone adds to workers_; after this join the list no
    // longer changes.
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (auto& worker : workers_) {
        worker.join();
    }
    // Closed only after all threads have ended, since they poll these descriptors.
    for (int fd : {listener_, wakeRead_, wakeWrite_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::string RawReplyServer::baseAddress() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string RawReplyServer::otherHostBaseAddress() const {
    return "http://localhost:" + std::to_string(port_) + "/";
}

void RawReplyServer::acceptConnections() {
    while (waitFor(listener_, POLLIN, wakeRead_)) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        ++connections_;
        workers_.emplace_back([this, socket] { serve(socket); });
    }
}

void RawReplyServer::serve(int socket) {
    Connection connection(socket, *this);
    // Every worker calls the same reply_, possibly at the same time, so a reply that changes
    // captured state must guard it.
    reply_(connection);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

RawReplyServer::Reply RawReplyServer::endlessChunkedBody(std::size_t limit) {
    return [limit](Connection& connection) {
        if (!connection.readHead() || !connection.send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                       "Transfer-Encoding: chunked\r\n\r\n")) {
            return;
        }
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", kPieceBytes);
        // A chunk is its length in hex, the data and a line end: 65536 bytes go out as
        // "10000\r\n", the sevens and "\r\n". The zero-length chunk that would end the body is
        // never sent.
        const std::string chunk = size + std::string(kPieceBytes, '7') + "\r\n";
        for (std::size_t sent = 0; sent < limit && connection.send(chunk); sent += chunk.size()) {
        }
    };
}

RawReplyServer::Reply RawReplyServer::announcedLength(std::size_t announced, std::size_t limit) {
    return [announced, limit](Connection& connection) {
        if (!connection.readHead() ||
            !connection.send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(announced) + "\r\n\r\n")) {
            return;
        }
        const std::string piece(kPieceBytes, '\0');
        // The limit is checked between pieces, so the last one may pass it: a limit of 100000
        // sends two pieces, 131072 bytes. The announced length plays no part in stopping.
        for (std::size_t sent = 0; sent < limit && connection.send(piece); sent += piece.size()) {
        }
    };
}

RawReplyServer::Reply RawReplyServer::gzipEncoded(std::string body) {
    return [body = std::move(body)](Connection& connection) {
        if (connection.readHead() &&
            connection.send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                            "Content-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n")) {
            connection.send(body);
        }
        // Returning would make serve() shut the connection down, so the client is left to close
        // it.
        connection.waitForHangUp();
    };
}

RawReplyServer::Reply RawReplyServer::redirectTo(std::string location) {
    return [location = std::move(location)](Connection& connection) {
        if (connection.readHead()) {
            connection.send("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
        }
        connection.waitForHangUp();
    };
}

std::string RawReplyServer::gzipOfZeros(std::size_t size) {
    z_stream stream{};
    // 15 is the largest window, and the added 16 makes zlib write a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    std::string piece(1u << 20, '\0');
    std::string output;
    std::string buffer(64 * 1024, '\0');
    for (std::size_t left = size; left > 0 || stream.avail_in > 0;) {
        const std::size_t now = std::min(left, piece.size());
        left -= now;
        // Each round feeds the same block of zeros again: 2.5 MiB goes in as 1, 1 and 0.5 MiB, the
        // last with Z_FINISH.
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(now);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean more is waiting, so deflate() runs again until it leaves
        // room.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            output.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH) {
            break;
        }
    }
    deflateEnd(&stream);
    return output;
}

RawReplyServer::Reply RawReplyServer::silence() {
    return [](Connection& connection) { connection.waitForHangUp(); };
}

RawReplyServer::Reply RawReplyServer::hangUp() {
    return [](Connection&) {};
}

} // namespace velmora::test
