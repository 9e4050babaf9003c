/*
 * Keeps one process at a time in charge of a data home and lets other processes of the same user
 * send it messages over a local socket in that folder. open() takes a file lock first, and the
 * lock's holder alone may replace the socket. A thread running serve() then gathers each sender's
 * bytes until that sender closes its writing side, decodes them, posts the handler to the main
 * loop and answers with one line of JSON. sendText() is the other end: it writes everything, shuts
 * down its writing side and reads the answer until the connection closes. The destructor stops the
 * thread before it closes what the thread uses.
 */
#include "app/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/PrivateFiles.h"

namespace host {

namespace {

constexpr const char* kInstanceSocketName = "velmora.socket";
constexpr const char* kInstanceLockName = "velmora.lock";
// Counts all bytes of one connection, the kept ones included: 4 MiB, after which reading stops
// even if the sender goes on.
constexpr size_t kInstanceDrainLimit = 4 * 1024 * 1024;
constexpr size_t kInstanceAnswerLimit = 4096;

using ChannelClock = std::chrono::steady_clock;

std::string systemErrorText(int error) {
    return std::system_category().message(error);
}

// The size test leaves room for the closing zero, which the copy of size + 1 bytes includes. On
// Linux sun_path has 108 bytes, so a path of 107 still fits and one of 108 is refused rather than
// cut short.
bool fillSocketAddress(const std::filesystem::path& path, sockaddr_un& address, std::string* problem) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string& native = path.native();
    if (native.size() >= sizeof address.sun_path) {
        *problem = "the path " + native + " is too long for a local socket";
        return false;
    }
    std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
    return true;
}

// poll takes a negative timeout as "wait without end", so a deadline that has passed must become
// 0. Parts of a millisecond are dropped: 2.9 ms left gives 2.
int millisecondsUntil(ChannelClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ChannelClock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

enum class ReadEnd { Complete, TooLong, TimedOut, Failed };

// Reads until the other side stops sending, more than `limit` bytes have
// come, or the deadline passes.
ReadEnd readUntilEnd(int fd, std::string& into, size_t limit, ChannelClock::time_point deadline) {
    char buffer[4096];
    for (;;) {
        pollfd watched{fd, POLLIN, 0};
        // The time left is worked out anew each round, so the deadline covers the whole reading
        // and bytes that trickle in do not extend it.
        const int ready = ::poll(&watched, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return ReadEnd::Failed;
        }
        if (ready == 0) {
            return ReadEnd::TimedOut;
        }
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) {
            return ReadEnd::Complete;
        }
        if (count < 0) {
            // Neither error means the connection is broken; the loop goes back to poll, which
            // still keeps to the deadline.
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return ReadEnd::Failed;
        }
        into.append(buffer, static_cast<size_t>(count));
        if (into.size() > limit) {
            return ReadEnd::TooLong;
        }
    }
}

// send may take only part of the data, so the rest is offered again until none is left.
// MSG_NOSIGNAL turns a vanished reader into an error here; otherwise SIGPIPE would by default end
// the process. On a non-blocking socket a full buffer also ends in false.
bool writeWhole(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Sends {"ok":true}, or "ok" false with the reason under "error". The result of the write is
// ignored: a sender that has gone needs no answer.
void answer(int connection, bool ok, const std::string& problem = {}) {
    fnd::Value line = {{"ok", ok}};
    if (!ok) {
        line["error"] = problem;
    }
    writeWhole(connection, fnd::toJson(line) + "\n");
}

// Why what stands at the lock's name, going by the error its open gave,
// keeps every instance from holding the lock (so that two would run on the
// home at once); none for a failure of the system's.
std::optional<std::string> refusalOfOpenError(int openError) {
    // ELOOP is what O_NOFOLLOW gives for a link at the lock's own name, and EISDIR is what opening
    // a folder for writing gives.
    switch (openError) {
    case ELOOP:
        return "is a link";
    case EISDIR:
        return "is a folder";
    default:
        return std::nullopt;
    }
}

// The same for the opened lock: a lock that is not a plain file of this
// user's was not made by an instance.
std::optional<std::string> refusalOfLockFile(int lockFd) {
    struct stat status {};
    // Asks about the open descriptor, not the path, so the file that is examined is the very one
    // that gets locked, even if the name is changed meanwhile.
    if (::fstat(lockFd, &status) != 0) {
        return "cannot be looked at (" + systemErrorText(errno) + ")";
    }
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        return std::string("is not a file of this user's");
    }
    return std::nullopt;
}

// `reason` continues a sentence right after the lock's name and so must begin with a verb, as in
// "its lock velmora.lock is a link".
std::string refusalText(const std::filesystem::path& home, const std::filesystem::path& lock,
                        const std::string& reason) {
    return "the folder " + home.string() + " cannot hold the application's data: its lock " +
           lock.filename().string() + " " + reason;
}

} // namespace

std::filesystem::path InstanceChannel::socketPath(const std::filesystem::path& home) {
    return home / kInstanceSocketName;
}

std::filesystem::path InstanceChannel::lockPath(const std::filesystem::path& home) {
    return home / kInstanceLockName;
}

// Takes over `lockFd`, which the destructor closes. The handler sits behind a shared pointer so
// that tasks posted to the main loop can hold it weakly and notice when the channel has gone.
InstanceChannel::InstanceChannel(int lockFd, std::filesystem::path socketPath, Handler handler)
    : lockFd_(lockFd), socketPath_(std::move(socketPath)),
      handler_(std::make_shared<Handler>(std::move(handler))) {}

// One byte in the pipe makes serve() leave its poll. The join must come before any close, since
// the thread still uses the listening socket and the pipe, and a closed number could be given to
// another file. A thread that was not started is skipped.
InstanceChannel::~InstanceChannel() {
    if (thread_.joinable()) {
        const char wake = 'x';
        while (::write(wakeWriteFd_, &wake, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    // The socket's name is removed while the lock is still held. Once the lock is free, a new
    // instance may have bound the same name, and this unlink would take away its socket.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
    // The lock comes last in this list, and closing it lets the next instance in.
    for (int fd : {wakeReadFd_, wakeWriteFd_, lockFd_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// The lock decides who is the instance; the socket only makes it reachable. Status AnotherInstance
// means that the lock is held elsewhere, Refused that what stands at its name cannot serve as a
// lock. Other failures before the lock is held set just the problem text and leave the status at
// its initial value.
InstanceChannel::Opened InstanceChannel::open(const std::filesystem::path& home, Handler handler) {
    Opened opened;
    fnd::PrivateFiles::createFolders(home);
    const std::filesystem::path lock = lockPath(home);
    // A link left at the lock's name would have the open create or truncate
    // whatever it points at.
    const int lockFd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        // Saved at once, because later calls may change errno before the text is made.
        const int openError = errno;
        if (const auto refusal = refusalOfOpenError(openError)) {
            opened.status = OpenStatus::Refused;
            opened.problem = refusalText(home, lock, *refusal);
        } else {
            opened.problem = "cannot open " + lock.string() + ": " + systemErrorText(openError);
        }
        return opened;
    }
    if (const auto refusal = refusalOfLockFile(lockFd)) {
        ::close(lockFd);
        opened.status = OpenStatus::Refused;
        opened.problem = refusalText(home, lock, *refusal);
        return opened;
    }
    // LOCK_NB answers EWOULDBLOCK at once when another process holds the lock. The kernel drops a
    // flock when its holder ends, even by a crash, so a lock file left in the folder blocks nobody
    // and is not deleted.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        ::close(lockFd);
        if (lockError == EWOULDBLOCK) {
            opened.status = OpenStatus::AnotherInstance;
        } else {
            opened.problem = "cannot lock " + lock.string() + ": " + systemErrorText(lockError);
        }
        return opened;
    }
    // From here the channel owns the descriptor. If listening fails, the channel is still handed
    // out with LockedOnly and the problem text, so the home stays locked although no messages can
    // arrive.
    opened.channel.reset(new InstanceChannel(lockFd, socketPath(home), std::move(handler)));
    opened.status =
        opened.channel->startListening(&opened.problem) ? OpenStatus::Listening : OpenStatus::LockedOnly;
    return opened;
}

// Call it only with the lock held, since it removes whatever socket stands at the name. The
// descriptors reach the members only after every step has succeeded; each failure before that
// closes and unlinks what it made, leaving the destructor nothing but the lock.
bool InstanceChannel::startListening(std::string* problem) {
    sockaddr_un address;
    if (!fillSocketAddress(socketPath_, address, problem)) {
        return false;
    }
    // Left behind by an instance that ended without cleaning up; whoever
    // holds the lock owns the name.
    ::unlink(socketPath_.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *problem = "cannot make a local socket: " + systemErrorText(errno);
        return false;
    }
    // The file's mode keeps other users out; peers are checked as well, since
    // the socket exists for a moment before chmod.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        *problem = "cannot listen on " + socketPath_.string() + ": " + systemErrorText(errno);
        ::close(fd);
        ::unlink(socketPath_.c_str());
        return false;
    }
    // The destructor writes to this pipe to interrupt a poll that may otherwise wait without a
    // time limit.
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        *problem = "cannot make a pipe: " + systemErrorText(errno);
        ::close(fd);
        ::unlink(socketPath_.c_str());
        return false;
    }
    // The members are set before the thread starts, because serve() reads them without a lock.
    listenFd_ = fd;
    wakeReadFd_ = wake[0];
    wakeWriteFd_ = wake[1];
    thread_ = std::thread([this] { serve(); });
    return true;
}

// One thread serves every sender at once, each against its own deadline, so
// that senders which connect and say nothing cannot hold up the others.
void InstanceChannel::serve() {
    // Belongs to this thread alone, so it needs no lock.
    std::vector<PendingConnection> pending;
    for (;;) {
        // Rebuilt each round with fixed places: 0 is the listening socket, 1 the wake pipe, and i
        // + 2 belongs to pending[i].
        std::vector<pollfd> watched{{listenFd_, POLLIN, 0}, {wakeReadFd_, POLLIN, 0}};
        auto nextDeadline = ChannelClock::time_point::max();
        for (const PendingConnection& connection : pending) {
            watched.push_back({connection.fd, POLLIN, 0});
            nextDeadline = std::min(nextDeadline, connection.deadline);
        }
        // With nobody pending there is no deadline, and -1 waits until something happens.
        // Otherwise poll wakes for the nearest deadline, so a silent sender is finished on time.
        const int timeout = pending.empty() ? -1 : millisecondsUntil(nextDeadline);
        if (::poll(watched.data(), watched.size(), timeout) < 0) {
            if (errno == EINTR) {
                continue;
            }
            fnd::Log::error("instance channel: poll failed: " + systemErrorText(errno));
            break;
        }
        // Looked at before any other work, so closing the channel is not held up by senders;
        // unfinished ones are closed below without an answer.
        if (watched[1].revents != 0) {
            break;
        }
        // The i + 2 pairing holds only while `pending` is as it was at the poll, so removing and
        // adding connections must come after this loop. Any event counts, hang-ups and errors too,
        // since the read then tells which it was.
        for (size_t i = 0; i < pending.size(); ++i) {
            if (watched[i + 2].revents != 0) {
                readAvailable(pending[i]);
            }
        }
        // Done before accepting, so that places freed in this round are open to the next sender.
        finishDoneConnections(pending);
        if ((watched[0].revents & POLLIN) != 0) {
            acceptConnection(pending);
        }
    }
    for (const PendingConnection& connection : pending) {
        ::close(connection.fd);
    }
}

void InstanceChannel::acceptConnection(std::vector<PendingConnection>& pending) {
    // SOCK_NONBLOCK is needed because readAvailable() reads until nothing is left; a blocking read
    // would stop the thread for all senders. One connection is taken per round, and poll reports
    // any others again.
    const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
        return;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies the peer's user, so the sender cannot state it itself. A failed query is
    // treated like a foreign user.
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
        fnd::Log::warning("instance channel: refused a connection from another user");
        ::close(connection);
        return;
    }
    if (pending.size() >= kMaximumPendingConnections) {
        answer(connection, false, "the running instance is busy");
        ::close(connection);
        return;
    }
    // Fixed once at the accept; bytes that arrive later do not extend it.
    const auto deadline = ChannelClock::now() + std::chrono::duration_cast<ChannelClock::duration>(
                                                    std::chrono::duration<double>(kReadSeconds));
    pending.push_back(PendingConnection{connection, {}, deadline, ReadState::Reading});
}

// Takes all that has arrived and records in `state` how the reading stands. When the socket runs
// empty the state stays as it is, and serve() calls again on the next event.
void InstanceChannel::readAvailable(PendingConnection& connection) {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(connection.fd, buffer, sizeof buffer);
        if (count == 0) {
            // A sender that ends while being drained has still sent too much; its text is
            // incomplete and must not count as Complete.
            connection.state =
                connection.state == ReadState::Draining ? ReadState::TooLong : ReadState::Complete;
            return;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                connection.state = ReadState::Failed;
            }
            return;
        }
        // `received` also counts the dropped bytes, which `text` does not, so the drain limit
        // works although the text has stopped growing.
        connection.received += static_cast<size_t>(count);
        if (connection.state == ReadState::Draining) {
            // A sender that goes on past the limit is read away (and dropped)
            // up to a point, so that it gets its answer instead of a reset.
            if (connection.received > kInstanceDrainLimit) {
                connection.state = ReadState::TooLong;
                return;
            }
            continue;
        }
        connection.text.append(buffer, static_cast<size_t>(count));
        // A text of exactly kMaximumBytes is accepted, and one byte more starts the draining. The
        // newline that send() adds counts as well.
        if (connection.text.size() > InstanceMessage::kMaximumBytes) {
            connection.state = ReadState::Draining;
        }
    }
}

// Turns passed deadlines into final states, then answers, closes and removes each connection that
// is no longer reading. Since reads come first in serve(), a message completed in this round
// counts even if its deadline has just passed.
void InstanceChannel::finishDoneConnections(std::vector<PendingConnection>& pending) {
    const auto now = ChannelClock::now();
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->state == ReadState::Reading && now >= it->deadline) {
            it->state = ReadState::TimedOut;
        } else if (it->state == ReadState::Draining && now >= it->deadline) {
            it->state = ReadState::TooLong;
        }
        if (it->state == ReadState::Reading || it->state == ReadState::Draining) {
            ++it;
            continue;
        }
        finishConnection(*it);
        ::close(it->fd);
        // erase gives the next element, so the iterator is not advanced as well.
        it = pending.erase(it);
    }
}

// Answers once and leaves closing to the caller. A Failed connection gets no answer; TimedOut and
// TooLong set `problem`, which skips the decoding; a Complete one goes on to be decoded.
void InstanceChannel::finishConnection(const PendingConnection& connection) {
    std::string problem;
    switch (connection.state) {
    case ReadState::Failed:
        return;
    case ReadState::TimedOut:
        problem =
            "the message did not arrive within " + std::to_string(static_cast<int>(kReadSeconds)) + " s";
        break;
    case ReadState::TooLong:
        problem = "the message is longer than " + std::to_string(InstanceMessage::kMaximumBytes) + " bytes";
        break;
    default:
        break;
    }
    std::optional<InstanceMessage> message;
    if (problem.empty()) {
        message = InstanceMessage::decode(connection.text, &problem);
    }
    if (!message) {
        fnd::Log::warning("instance channel: refused a message: " + problem);
        answer(connection.fd, false, problem);
        return;
    }
    // The task may run after the channel is destroyed, so it holds the handler weakly and does not
    // capture `this`. The second test skips an empty function, which would throw when called.
    std::weak_ptr<Handler> handler = handler_;
    fnd::MainLoop::main().post([handler, message = std::move(*message)] {
        if (auto alive = handler.lock(); alive && *alive) {
            (*alive)(message);
        }
    });
    // "ok" says that the message was decoded and queued, not that the handler has run.
    answer(connection.fd, true);
}

InstanceChannel::Sent InstanceChannel::send(const std::filesystem::path& home, const InstanceMessage& message,
                                            double timeoutSeconds) {
    return sendText(home, message.encode() + "\n", timeoutSeconds);
}

// NoInstance tells the caller that nobody listens on this home, Unanswered that the connection was
// made but no full answer came in time.
InstanceChannel::Sent InstanceChannel::sendText(const std::filesystem::path& home, std::string_view text,
                                                double timeoutSeconds) {
    Sent sent;
    sockaddr_un address;
    if (!fillSocketAddress(socketPath(home), address, &sent.problem)) {
        return sent;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        sent.problem = "cannot make a local socket: " + systemErrorText(errno);
        return sent;
    }
    // Closes the socket on every return below.
    const fnd::FileDescriptor socketOwner(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int connectError = errno;
        // ENOENT means that there is no socket file, ECONNREFUSED that one was left behind with no
        // listener; both mean that no instance can be reached.
        if (connectError == ENOENT || connectError == ECONNREFUSED) {
            sent.status = SendStatus::NoInstance;
        } else {
            sent.problem = "cannot reach " + socketPath(home).string() + ": " + systemErrorText(connectError);
        }
        return sent;
    }
    // The instance may answer and stop reading before all is written (a
    // message too long); its answer still says why.
    writeWhole(fd, text);
    ::shutdown(fd, SHUT_WR);
    // Starts after the writing, so `timeoutSeconds` limits the wait for the answer only.
    const auto deadline = ChannelClock::now() + std::chrono::duration_cast<ChannelClock::duration>(
                                                    std::chrono::duration<double>(timeoutSeconds));
    std::string reply;
    const ReadEnd end = readUntilEnd(fd, reply, kInstanceAnswerLimit, deadline);
    if (end == ReadEnd::TimedOut) {
        sent.status = SendStatus::Unanswered;
        sent.problem = "the running instance did not answer";
        return sent;
    }
    const auto parsed = fnd::parseJson(reply);
    // An answer that was cut off or ran past the limit counts as unreadable, even if the part that
    // came would parse.
    if (end != ReadEnd::Complete || !parsed || !parsed->is_object() || !fnd::member(*parsed, "ok")) {
        sent.problem = "the running instance gave no answer that could be read";
        return sent;
    }
    if (fnd::flagForKey(*parsed, "ok")) {
        sent.status = SendStatus::Delivered;
    } else {
        sent.status = SendStatus::Refused;
        // The last argument stands in when the refusal carries no text under "error".
        sent.problem = fnd::textForKey(*parsed, "error", "refused");
    }
    return sent;
}

} // namespace host
