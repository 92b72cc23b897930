/*
 * Relays TCP connections from a loopback listener to a target port on loopback, holding each
 * received chunk for the current one-way delay before passing it on. The constructor binds an
 * ephemeral port, opens a wake pipe and starts a thread running run(); the destructor sets stop_,
 * writes to the pipe to break the wait, and joins. run() alone owns the connection pairs: it polls
 * the listener, the pipe and both sockets of each pair, accepts clients and connects them onward,
 * queues what it reads per direction with a due time, writes what is due, and drops pairs that
 * ended. delayUs_ and turns_ are atomics shared with the test thread.
 */
#include "support/SlowLink.h"

#include <arpa/inet.h>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
};

// One client and its connection to the server, with what is on its way.
struct Pair {
    int client = -1;
    int server = -1;
    std::deque<Chunk> toServer;
    std::deque<Chunk> toClient;
    // Starts true so the first bytes from the client count as a turn; consecutive client chunks
    // with no server bytes between them count once.
    bool lastWasAnswer = true;
    // Set when either side's recv returns zero or less; the pair's queued chunks are then written
    // at once, whatever their due time, and the pair is closed in the same pass.
    bool closing = false;
};

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the loop gives up at the first send
// returning zero or less, leaving the rest of the chunk unsent.
void writeAll(int fd, const std::vector<char>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

// Returns -1 when the connect fails. TCP_NODELAY stops small writes being coalesced, so each
// delayed chunk goes out when due.
int connectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

SlowLink::SlowLink(quint16 targetPort, std::chrono::microseconds oneWay) : target_(targetPort)
{
    delayUs_ = oneWay.count();
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free port; getsockname reads it back into port_.
    addr.sin_port = 0;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe(wake_) != 0)
        throw std::runtime_error("SlowLink: cannot listen on loopback");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

SlowLink::~SlowLink()
{
    stop_ = true;
    const char c = 0;
    (void)::write(wake_[1], &c, 1);
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void SlowLink::run()
{
    std::vector<std::unique_ptr<Pair>> pairs;
    std::vector<char> buffer(65536);
    while (!stop_) {
        // Wait for bytes, a new client or the next chunk due.
        std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (const auto& p : pairs) {
            fds.push_back({p->client, POLLIN, 0});
            fds.push_back({p->server, POLLIN, 0});
        }
        // The wait is capped at 200 ms and shortened to the earliest front chunk; e.g. a chunk due
        // in 30 ms gives a 30 ms timeout, one already overdue gives zero.
        Clock::time_point next = Clock::now() + std::chrono::milliseconds(200);
        for (const auto& p : pairs)
            for (const auto* q : {&p->toServer, &p->toClient})
                if (!q->empty())
                    next = std::min(next, q->front().due);
        const auto wait = std::max(Clock::duration::zero(), next - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
        if (stop_)
            break;

        if (fds[0].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            // A client whose onward connection fails is closed immediately and no pair is made.
            const int server = client >= 0 ? connectLoopback(target_) : -1;
            if (client >= 0 && server >= 0) {
                const int one = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                auto p = std::make_unique<Pair>();
                p->client = client;
                p->server = server;
                pairs.push_back(std::move(p));
            } else if (client >= 0) {
                ::close(client);
            }
        }
        // Read once per pass; chunks already queued keep the due time they were given, so setDelay
        // only affects bytes received afterwards.
        const auto delay = std::chrono::microseconds(delayUs_.load());
        // The bound check skips a pair accepted in this pass, which has no pollfd entries yet; it
        // is polled from the next pass.
        for (size_t i = 0; i < pairs.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
            Pair& p = *pairs[i];
            for (const bool fromClient : {true, false}) {
                const pollfd& f = fds[2 + 2 * i + (fromClient ? 0 : 1)];
                // POLLHUP and POLLERR also lead to recv, whose zero or negative result marks the
                // pair closing.
                if (!(f.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(f.fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    p.closing = true;
                    continue;
                }
                // Example: client sends A, server answers B, client sends C then D: turns_ grows
                // at A and at C only, giving two.
                if (fromClient && p.lastWasAnswer)
                    ++turns_;
                p.lastWasAnswer = !fromClient;
                (fromClient ? p.toServer : p.toClient)
                    .push_back({Clock::now() + delay, std::vector<char>(buffer.data(), buffer.data() + n)});
            }
        }
        const auto now = Clock::now();
        for (auto& p : pairs) {
            for (auto [queue, fd] : {std::pair{&p->toServer, p->server}, std::pair{&p->toClient, p->client}}) {
                // Only the front is taken, so chunks leave each queue in the order they arrived.
                while (!queue->empty() && (queue->front().due <= now || p->closing)) {
                    writeAll(fd, queue->front().bytes);
                    queue->pop_front();
                }
            }
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            if ((*it)->closing) {
                ::close((*it)->client);
                ::close((*it)->server);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }
    // On stop, chunks still waiting in the queues are not written before the sockets close.
    for (auto& p : pairs) {
        ::close(p->client);
        ::close(p->server);
    }
}
