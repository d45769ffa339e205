// A D-Bus bus asked over a connection of our own, every step by a
// deadline: a bus that takes the connection and then says nothing holds
// the start up for no longer than that. Only what the start asks of a bus
// is here, and what the desktop's appearance needs: connect, authenticate,
// Hello, method calls whose arguments are strings, and the signals that
// the caller has asked the bus for.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "peer_socket.h"

namespace vcl::dbus {

using peer::TDeadline;

// How long a bus is given for what the program asks of it at a time. A bus
// answers each question in a millisecond or two, and a service that it
// starts on demand (the accessibility registry, the portal) within about a
// second on two busy processors.
inline constexpr std::chrono::seconds kAnswerBound{2};

// One place in a bus address (`unix:path=/run/user/1000/bus;...`), its
// escapes undone. Of the transports, only Unix sockets are known here;
// the rest are `kOther`.
struct TBusPlace {
  enum TKind { kPath, kAbstract, kOther };
  TKind kind = kOther;
  std::string socket;  // the path, or the abstract name
};
// The places of an address in the order that a client tries them; an
// address that cannot be parsed has none.
std::vector<TBusPlace> ParseAddress(std::string_view address);

// A value as an address holds it: every byte but letters, digits and
// "-_/.\\" written as %XX.
std::string Escaped(std::string_view value);

// The body of a reply, read as far as the start needs.
class TReply {
 public:
  TReply(std::string signature, std::string body, bool big_endian)
      : signature_(std::move(signature)), body_(std::move(body)), big_endian_(big_endian) {}
  // The first value, if it is a boolean, an unsigned 32-bit number or a
  // string (a variant holding one, or a variant of such a variant, is
  // taken as what it holds).
  std::optional<bool> Boolean() const;
  std::optional<std::uint32_t> Unsigned() const;
  std::optional<std::string> String() const;

 private:
  // The first value's signature and where its value starts.
  std::optional<std::pair<char, std::size_t>> First() const;
  std::optional<std::uint32_t> Word(std::size_t at) const;
  std::string signature_, body_;
  bool big_endian_;
};

// Whether the bus can be asked here: an address whose every place is a
// Unix socket. One elsewhere (tcp, or a command that starts one) is left to
// Qt, as is an address that libdbus will refuse at once.
bool Askable(std::string_view address);

// A connection to a bus that has answered Hello.
class TBus {
 public:
  // Connects to the first place of `address` that takes the connection,
  // authenticates as this user and says Hello; nothing if the address is
  // not Askable(), or if a step fails or does not answer by `deadline`.
  static std::unique_ptr<TBus> Open(std::string_view address, TDeadline deadline);
  ~TBus();
  TBus(const TBus&) = delete;
  TBus& operator=(const TBus&) = delete;

  // A method call, and its reply; nothing if the peer answers with an
  // error or not by `deadline`.
  std::optional<TReply> Call(const std::string& destination, const std::string& path, const std::string& interface,
                             const std::string& member, const std::vector<std::string>& arguments, TDeadline deadline);

  // A method call sent without waiting for its reply, which Receive()
  // gives; its serial, or nothing if it could not be sent by `deadline`.
  std::optional<std::uint32_t> Ask(const std::string& destination, const std::string& path,
                                   const std::string& interface, const std::string& member,
                                   const std::vector<std::string>& arguments, TDeadline deadline);
  // A reply (`reply` empty for an error) or a signal (`signal` its member).
  struct TIncoming {
    std::optional<std::uint32_t> reply_to;
    std::optional<TReply> reply;
    std::string signal;
  };
  // The next reply or signal; nothing once the connection has ended, or
  // nothing came by `deadline`.
  std::optional<TIncoming> Receive(TDeadline deadline);
  // Ends the connection, from any thread: a Receive() waiting in another
  // returns at once.
  void Hangup();

 private:
  explicit TBus(int fd) : fd_(fd) {}
  bool Send(const std::string& bytes, TDeadline deadline);
  // Reads until `buffer_` holds `count` bytes.
  bool Fill(std::size_t count, TDeadline deadline);
  // The next whole message, taken out of `buffer_`.
  std::optional<std::string> NextMessage(TDeadline deadline);
  std::optional<TReply> ReplyTo(std::uint32_t serial, TDeadline deadline);

  int fd_;
  std::uint32_t serial_ = 0;
  std::string buffer_;
};

}  // namespace vcl::dbus
