#pragma once
// Local TCP servers on 127.0.0.1 for the network-fault tests. Each listens on
// a port the system picks, serves every connection on its own thread the
// same way, and closes everything when it goes.
//
//   TSilentServer  accepts and never sends a byte;
//   TByteServer    sends a fixed reply, then keeps the connection open and
//                  silent (a stall) or sends garbage without end;
//   ClosedPort()   a port nothing listens on (connection refused).
//
// Threads: the constructor and the destructor run on the test's thread; the
// serving thread owns the client sockets until it is joined. The counters
// are atomics.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class TByteServer {
 public:
  enum TAfterReply { arStall, arGarbage };

  explicit TByteServer(std::string reply = "", TAfterReply after = arStall)
      : reply_(std::move(reply)), after_(after) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TByteServer() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    for (const TClient& client : clients_)
      if (client.Fd >= 0) ::close(client.Fd);
    if (listener_ >= 0) ::close(listener_);
  }
  TByteServer(const TByteServer&) = delete;
  TByteServer& operator=(const TByteServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& scheme, const std::string& path = "") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Accepted() const { return accepted_.load(); }
  // Connections the client side has not closed yet.
  int OpenConnections() const { return open_.load(); }

 private:
  struct TClient {
    int Fd;
    size_t Sent;
    bool Open;
  };

  void Serve() {
    unsigned garbage = 12345;
    while (!stop_.load()) {
      std::vector<pollfd> entries{{listener_, POLLIN, 0}};
      for (const TClient& client : clients_)
        entries.push_back({client.Fd, static_cast<short>(client.Open ? POLLIN : 0), 0});  // -1: ignored
      ::poll(entries.data(), entries.size(), 10);
      if (entries[0].revents & POLLIN) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          clients_.push_back({fd, 0, true});
          accepted_.fetch_add(1);
          open_.fetch_add(1);
        }
      }
      for (size_t i = 0; i < clients_.size(); ++i) {
        TClient& client = clients_[i];
        if (!client.Open) continue;
        // The request (or anything) is read and dropped; 0 = the peer closed.
        if (i + 1 < entries.size() && (entries[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
          char sink[4096];
          const ssize_t got = ::recv(client.Fd, sink, sizeof sink, MSG_DONTWAIT);
          if (got == 0 || (got < 0 && errno != EAGAIN)) {
            // Closed at once, so a test counting descriptors sees only the
            // connections still open.
            ::close(client.Fd);
            client.Fd = -1;
            client.Open = false;
            open_.fetch_sub(1);
            continue;
          }
        }
        if (client.Sent < reply_.size()) {
          const ssize_t sent = ::send(client.Fd, reply_.data() + client.Sent,
                                      reply_.size() - client.Sent, MSG_DONTWAIT | MSG_NOSIGNAL);
          if (sent > 0) client.Sent += static_cast<size_t>(sent);
        } else if (after_ == arGarbage) {
          for (unsigned char& byte : noise_) {
            garbage = garbage * 1103515245u + 12345u;
            byte = static_cast<unsigned char>(garbage >> 16);
          }
          ::send(client.Fd, noise_.data(), noise_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        }
      }
    }
  }

  const std::string reply_;
  const TAfterReply after_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> open_{0};
  std::vector<TClient> clients_;  // serving thread only, until joined
  // Garbage sent at a time: fast enough that a probe gives up on the data,
  // not on the time (serving thread only).
  std::vector<unsigned char> noise_ = std::vector<unsigned char>(65536);
  std::thread thread_;
};

// Accepts and never answers.
class TSilentServer : public TByteServer {
 public:
  TSilentServer() : TByteServer("", arStall) {}
};

// A loopback port with no listener: connecting is refused.
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);  // bound, never listened: the port is free again
  return port;
}
