#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora::test {

// A loopback server for replies no well-behaved server sends and the
// stand-in cannot make: an endless body, a Content-Length far beyond what
// follows, silence, a hang-up. Each connection gets its own thread, which
// runs the reply on it: the reply reads what it wants of the request and
// writes raw bytes until it is done or the client hangs up; then the
// connection closes. Counts the bytes the clients took.
class RawReplyServer {
public:
    class Connection {
    public:
        // Reads up to the end of the request's head; false when the client
        // hangs up first.
        bool readHead();
        // The head readHead() read, its blank line left out.
        const std::string& head() const { return head_; }
        // False once the client has gone (or the server stops).
        bool send(std::string_view bytes);
        // Blocks until the client hangs up or the server stops.
        void waitForHangUp();

    private:
        friend class RawReplyServer;
        Connection(int socket, RawReplyServer& server) : socket_(socket), server_(server) {}
        int socket_;
        RawReplyServer& server_;
        std::string head_;
    };
    using Reply = std::function<void(Connection&)>;

    explicit RawReplyServer(Reply reply);
    // Stops accepting, wakes the connections and waits for their threads.
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    // "http://127.0.0.1:<port>/".
    std::string baseAddress() const;
    // "http://localhost:<port>/": the same server under another host's name,
    // for a redirect that leaves the host it came from.
    std::string otherHostBaseAddress() const;
    std::size_t bytesSent() const { return bytesSent_.load(); }
    std::size_t connectionCount() const { return connections_.load(); }

    // Ready-made replies. Every one stops once `limit` bytes are out, so that
    // a client that never stops reading ends all the same.
    // A 200 whose chunked body never ends.
    static Reply endlessChunkedBody(std::size_t limit);
    // A 200 that announces `announced` bytes and sends zeros up to `limit`.
    static Reply announcedLength(std::size_t announced, std::size_t limit);
    // A 200 with `body` sent as it is under "Content-Encoding: gzip".
    static Reply gzipEncoded(std::string body);
    // A 302 to `location`.
    static Reply redirectTo(std::string location);
    // Gzip of `size` zero bytes (about a thousandth of that), made a piece
    // at a time so that the zeros never exist at once: with gzipEncoded(), a
    // bomb.
    static std::string gzipOfZeros(std::size_t size);
    // Nothing at all: the connection stays open and silent.
    static Reply silence();
    // The connection closes as soon as it is taken, before any byte of the
    // request is read (a TLS handshake fails at once).
    static Reply hangUp();

private:
    void acceptConnections();
    void serve(int socket);

    Reply reply_;
    int listener_ = -1;
    int port_ = 0;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> bytesSent_{0};
    std::atomic<std::size_t> connections_{0};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

} // namespace velmora::test
