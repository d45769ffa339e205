/*
 * Speaks enough of the D-Bus wire protocol over a Unix socket to connect, log in, send method
 * calls with string arguments and read simple replies. TBus::Open parses the address, connects,
 * authenticates and sends Hello, the first call a bus expects. After that, Ask builds a message
 * with TWriter and sends it, while Receive cuts the next whole message out of buffer_, which Fill
 * tops up from the socket, and reads its header. Call joins the two for one serial, and TReply
 * decodes the first value of the body on demand. Failures are reported through return values, and
 * waits are bounded by the deadline passed in.
 */
#include "dbus_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "peer_socket.h"

namespace vcl::dbus {
namespace {

// A message of the start's is a few hundred bytes; a peer that sends more
// than this in one is not one the start can use.
constexpr std::size_t kLongestMessage = 1u << 20;

// Hexadecimal digits, as libdbus writes them.
constexpr char kHex[] = "0123456789abcdef";

// Rounds an offset up to a multiple of n, leaving exact multiples alone: 13 to 8 gives 20 / 8 * 8
// = 16, and 16 stays 16.
std::size_t Aligned(std::size_t at, std::size_t n) { return (at + n - 1) / n * n; }

// These values travel as the second byte of a message, so the protocol fixes them.
enum : char { kMethodCall = 1, kMethodReturn = 2, kError = 3, kSignal = 4 };
// Header field codes, also fixed by the protocol; the gap is a code that is not used here.
enum : char { kPath = 1, kInterface = 2, kMember = 3, kReplySerial = 5, kDestination = 6, kSignature = 8 };

// Undoes %XX escapes, so "a%20b" becomes "a b"; digits of either case are taken. A bad digit or an
// escape cut short, such as "%4", fails the whole value.
std::optional<std::string> Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = hex(value[i + 1]), low = hex(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// A message in the little-endian byte order, aligned as the wire format
// has it from its start.
class TWriter {
 public:
  // Padding is counted from the start of this writer's own bytes, so a part built in a separate
  // writer stays aligned only if it is later placed at a multiple of 8.
  void Align(std::size_t n) { bytes_.resize(Aligned(bytes_.size(), n), '\0'); }
  void Byte(char c) { bytes_ += c; }
  void Word(std::uint32_t value) {
    Align(4);
    // Lowest byte first, to match the 'l' that MethodCall puts at the front.
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>(value >> (8 * i) & 0xFF);
  }
  void String(const std::string& text) {
    // The length leaves out the terminating zero that follows the text.
    Word(static_cast<std::uint32_t>(text.size()));
    bytes_ += text;
    bytes_ += '\0';
  }
  void Signature(const std::string& text) {
    // Unlike String, a signature has a one-byte length and needs no alignment.
    bytes_ += static_cast<char>(text.size());
    bytes_ += text;
    bytes_ += '\0';
  }
  // A header field holding a string of type `type` (s, o or g).
  void Field(char code, char type, const std::string& value) {
    // Each field is a struct, which starts on 8. The code and the three bytes of the type's
    // signature then fill four bytes, so a string's length follows without padding.
    Align(8);
    Byte(code);
    Signature(std::string(1, type));
    if (type == 'g') Signature(value);
    else String(value);
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Body and fields are written apart first because their lengths stand ahead of them in the fixed
// 16-byte start. The fields then begin at 16 and the body on a multiple of 8, so the padding each
// part worked out for itself still holds.
std::string MethodCall(std::uint32_t serial, const std::string& destination, const std::string& path,
                       const std::string& interface, const std::string& member,
                       const std::vector<std::string>& arguments) {
  TWriter body;
  for (const std::string& argument : arguments) body.String(argument);
  TWriter fields;
  fields.Field(kPath, 'o', path);
  fields.Field(kInterface, 's', interface);
  fields.Field(kMember, 's', member);
  fields.Field(kDestination, 's', destination);
  // One 's' per argument, so three arguments give "sss"; a call without a body carries no
  // signature field.
  if (!arguments.empty()) fields.Field(kSignature, 'g', std::string(arguments.size(), 's'));
  TWriter message;
  message.Byte('l');
  message.Byte(kMethodCall);
  message.Byte(0);
  message.Byte(1);
  message.Word(static_cast<std::uint32_t>(body.bytes().size()));
  message.Word(serial);
  // The length is taken before the padding that leads up to the body, which it must not count.
  message.Word(static_cast<std::uint32_t>(fields.bytes().size()));
  message.bytes() += fields.bytes();
  message.Align(8);
  message.bytes() += body.bytes();
  return message.bytes();
}

// Does no bounds check: the caller makes sure that at + 4 bytes are there. The bytes are taken
// highest first, so little-endian 01 00 00 00 is read from its last byte back and gives 1.
std::uint32_t WordAt(std::string_view bytes, std::size_t at, bool big_endian) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(big_endian ? i : 3 - i)]);
    value = value << 8 | byte;
  }
  return value;
}

// What the start reads of a message's header.
struct THeader {
  char type = 0;
  bool big_endian = false;
  // Set only when the message carries the field that names the call it answers.
  std::optional<std::uint32_t> reply_serial;
  std::string signature, member;
  std::size_t body = 0;  // where the body starts
};

// A send or a receive on a non-blocking socket, tried again as the
// socket turns ready for it, until it moves something or fails; nothing
// past the deadline.
template <class TMove>
ssize_t Moved(int fd, short events, TDeadline deadline, TMove move) {
  for (;;) {
    const ssize_t n = move();
    // A result of 0 is passed on too; for a receive it means that the peer has closed the
    // connection.
    if (n >= 0 || (errno != EINTR && errno != EAGAIN)) return n;
    // An interrupted call is retried at once, while one that would block waits for the socket
    // first.
    if (errno == EAGAIN && !peer::Await(fd, events, deadline)) return -1;
  }
}

// Expects a whole message from NextMessage, since the first 16 bytes and the fields are read on
// the strength of its length checks. Fields of no interest are still stepped over by type, as the
// next one can only be found from the end of the last; an unknown type therefore fails the header.
std::optional<THeader> ReadHeader(std::string_view message) {
  THeader header;
  header.type = message[1];
  header.big_endian = message[0] == 'B';
  const std::uint32_t fields = WordAt(message, 12, header.big_endian);
  const std::size_t end = 16 + std::size_t{fields};
  std::size_t at = 16;
  while (at < end) {
    at = Aligned(at, 8);
    if (at + 3 > end) return std::nullopt;
    const char code = message[at];
    const auto length = static_cast<unsigned char>(message[at + 1]);
    // A field's value must have a signature of exactly one type; at then moves past the code, the
    // length, the type and its zero.
    if (length != 1 || at + 4 > end) return std::nullopt;
    const char type = message[at + 2];
    at += 4;
    if (type == 'u') {
      at = Aligned(at, 4);
      if (at + 4 > end) return std::nullopt;
      if (code == kReplySerial) header.reply_serial = WordAt(message, at, header.big_endian);
      at += 4;
    } else if (type == 's' || type == 'o') {
      at = Aligned(at, 4);
      if (at + 4 > end) return std::nullopt;
      const std::size_t size = WordAt(message, at, header.big_endian);
      // Equality fails as well, because the string's closing zero must also lie inside the fields.
      if (at + 4 + size >= end) return std::nullopt;
      if (code == kMember) header.member.assign(message.substr(at + 4, size));
      at += 4 + size + 1;
    } else if (type == 'g') {
      if (at + 1 > end) return std::nullopt;
      const std::size_t size = static_cast<unsigned char>(message[at]);
      if (at + 1 + size > end) return std::nullopt;
      if (code == kSignature) header.signature.assign(message.substr(at + 1, size));
      at += 1 + size + 1;
    } else {
      return std::nullopt;
    }
    // Catches a signature whose text just fits but whose closing zero would fall past the end.
    if (at > end) return std::nullopt;
  }
  // The fields' length leaves out the padding, so it is added here: fields ending at 77 put the
  // body at 80.
  header.body = Aligned(end, 8);
  return header;
}

}  // namespace

std::string Escaped(std::string_view value) {
  std::string out;
  for (const char c : value) {
    // Made unsigned before isalnum, which is undefined for negative values, and so that the shift
    // below gives an index from 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::string_view("-_/.\\").find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// Splits entries at ';' and their keys at ','. "unix:path=/a%20b,guid=1" gives one kPath place
// with the socket "/a b". A malformed entry empties the whole result, even if earlier ones were
// good, while empty entries are skipped.
std::vector<TBusPlace> ParseAddress(std::string_view address) {
  std::vector<TBusPlace> places;
  while (!address.empty()) {
    const std::size_t semicolon = address.find(';');
    std::string_view entry = address.substr(0, semicolon);
    address = semicolon == std::string_view::npos ? std::string_view() : address.substr(semicolon + 1);
    if (entry.empty()) continue;
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) return {};
    TBusPlace place;
    const bool unix_socket = entry.substr(0, colon) == "unix";
    std::string_view keys = entry.substr(colon + 1);
    while (!keys.empty()) {
      const std::size_t comma = keys.find(',');
      const std::string_view pair = keys.substr(0, comma);
      keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
      const std::size_t equals = pair.find('=');
      if (equals == std::string_view::npos) return {};
      const auto value = Unescape(pair.substr(equals + 1));
      if (!value) return {};
      const std::string_view key = pair.substr(0, equals);
      // Other keys are dropped, though their escapes must still be valid; an entry of another
      // transport keeps the kind that a new place starts with.
      if (unix_socket && (key == "path" || key == "abstract")) {
        place.kind = key == "path" ? TBusPlace::kPath : TBusPlace::kAbstract;
        place.socket = *value;
      }
    }
    places.push_back(place);
  }
  return places;
}

// Gives the type of the body's first value and the offset where it may start, before alignment. A
// 'u' inside one variant gives 'u' and 3, which Unsigned then rounds up to 4. A third nested
// variant is refused.
std::optional<std::pair<char, std::size_t>> TReply::First() const {
  if (signature_.empty()) return std::nullopt;
  char type = signature_[0];
  std::size_t at = 0;
  // A variant's own signature, one type long, then its value. A variant
  // is aligned to 1, so each level is three bytes.
  for (int level = 0; type == 'v'; ++level) {
    if (level == 2 || body_.size() < at + 3 || body_[at] != 1) return std::nullopt;
    type = body_[at + 1];
    at += 3;
  }
  return std::make_pair(type, at);
}

std::optional<std::uint32_t> TReply::Word(std::size_t at) const {
  if (at + 4 > body_.size()) return std::nullopt;
  return WordAt(body_, at, big_endian_);
}

std::optional<bool> TReply::Boolean() const {
  const auto first = First();
  if (!first || first->first != 'b') return std::nullopt;
  const auto value = Word(Aligned(first->second, 4));
  // A boolean takes four bytes on the wire, and only 0 and 1 are valid.
  if (!value || *value > 1) return std::nullopt;
  return *value == 1;
}

std::optional<std::uint32_t> TReply::Unsigned() const {
  const auto first = First();
  if (!first || first->first != 'u') return std::nullopt;
  return Word(Aligned(first->second, 4));
}

std::optional<std::string> TReply::String() const {
  const auto first = First();
  if (!first || first->first != 's') return std::nullopt;
  const std::size_t at = Aligned(first->second, 4);
  const auto size = Word(at);
  // The closing zero must be in the body too, hence >= and not >.
  if (!size || at + 4 + *size >= body_.size()) return std::nullopt;
  return body_.substr(at + 4, *size);
}

// One place of another kind rules out the whole address, even when the rest could be tried.
bool Askable(std::string_view address) {
  const auto places = ParseAddress(address);
  return !places.empty() &&
         std::none_of(places.begin(), places.end(), [](const TBusPlace& p) { return p.kind == TBusPlace::kOther; });
}

std::unique_ptr<TBus> TBus::Open(std::string_view address, TDeadline deadline) {
  if (!Askable(address)) return nullptr;
  int fd = -1;
  // Places are tried in the order given, and the first that connects is used; all of them share
  // the one deadline.
  for (const TBusPlace& place : ParseAddress(address))
    if ((fd = peer::Connect(place.socket, place.kind == TBusPlace::kAbstract, deadline)) >= 0) break;
  if (fd < 0) return nullptr;
  // From here the bus owns the descriptor, so each early return below closes it through the
  // destructor.
  std::unique_ptr<TBus> bus(new TBus(fd));
  // EXTERNAL, as this user: the uid's digits in hexadecimal.
  std::string auth("\0AUTH EXTERNAL ", 15);
  for (const char digit : std::to_string(getuid())) {
    // Each digit's character code is written as two hexadecimal digits, so uid 1000 becomes
    // 31303030.
    auth += kHex[static_cast<unsigned char>(digit) >> 4];
    auth += kHex[digit & 0xF];
  }
  auth += "\r\n";
  if (!bus->Send(auth, deadline)) return nullptr;
  std::size_t line_end;
  while ((line_end = bus->buffer_.find("\r\n")) == std::string::npos)
    if (bus->buffer_.size() > 512 || !bus->Fill(bus->buffer_.size() + 1, deadline)) return nullptr;
  if (!bus->buffer_.starts_with("OK ")) return nullptr;
  // Only the line is removed; bytes received after it stay for NextMessage.
  bus->buffer_.erase(0, line_end + 2);
  if (!bus->Send("BEGIN\r\n", deadline)) return nullptr;
  if (!bus->Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", {}, deadline))
    return nullptr;
  return bus;
}

TBus::~TBus() { close(fd_); }

// An error reply, a timeout and a broken connection all come back as nothing, so the caller can't
// tell them apart.
std::optional<TReply> TBus::Call(const std::string& destination, const std::string& path,
                                 const std::string& interface, const std::string& member,
                                 const std::vector<std::string>& arguments, TDeadline deadline) {
  const auto serial = Ask(destination, path, interface, member, arguments, deadline);
  if (!serial) return std::nullopt;
  return ReplyTo(*serial, deadline);
}

// Returns as soon as the message is sent; the serial is what matches a later Receive to this call.
std::optional<std::uint32_t> TBus::Ask(const std::string& destination, const std::string& path,
                                       const std::string& interface, const std::string& member,
                                       const std::vector<std::string>& arguments, TDeadline deadline) {
  const std::uint32_t serial = ++serial_;
  if (!Send(MethodCall(serial, destination, path, interface, member, arguments), deadline)) return std::nullopt;
  return serial;
}

// A signal comes back with its member only, an error with the serial it answers but no reply, and
// a return with both serial and reply. Method calls and answers without a serial are skipped.
std::optional<TBus::TIncoming> TBus::Receive(TDeadline deadline) {
  for (;;) {
    const auto message = NextMessage(deadline);
    if (!message) return std::nullopt;
    const auto header = ReadHeader(*message);
    if (!header) return std::nullopt;
    if (header->type == kSignal) return TIncoming{std::nullopt, std::nullopt, header->member};
    if ((header->type != kMethodReturn && header->type != kError) || !header->reply_serial) continue;
    if (header->type == kError) return TIncoming{header->reply_serial, std::nullopt, {}};
    return TIncoming{header->reply_serial, TReply(header->signature, message->substr(header->body), header->big_endian),
                     {}};
  }
}

// Ends traffic both ways, which wakes a wait on the socket, but leaves the descriptor open for the
// destructor to close.
void TBus::Hangup() { shutdown(fd_, SHUT_RDWR); }

bool TBus::Send(const std::string& bytes, TDeadline deadline) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = Moved(fd_, POLLOUT, deadline,
                            [&] { return send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL); });
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes buffer_ hold at least count bytes. A receive may bring more, and the surplus stays for the
// next message.
bool TBus::Fill(std::size_t count, TDeadline deadline) {
  while (buffer_.size() < count) {
    char chunk[4096];
    const ssize_t n = Moved(fd_, POLLIN, deadline, [&] { return recv(fd_, chunk, sizeof chunk, 0); });
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> TBus::NextMessage(TDeadline deadline) {
  if (!Fill(16, deadline)) return std::nullopt;
  if ((buffer_[0] != 'l' && buffer_[0] != 'B') || buffer_[3] != 1) return std::nullopt;
  const bool big_endian = buffer_[0] == 'B';
  const std::size_t fields = WordAt(buffer_, 12, big_endian), body = WordAt(buffer_, 4, big_endian);
  // Each length is capped before they are added, so the sum below can't overflow.
  if (fields > kLongestMessage || body > kLongestMessage) return std::nullopt;
  const std::size_t size = Aligned(16 + fields, 8) + body;
  // On a timeout nothing has been taken from buffer_, so a later call goes on with the part
  // already received.
  if (size > kLongestMessage || !Fill(size, deadline)) return std::nullopt;
  std::string message = buffer_.substr(0, size);
  buffer_.erase(0, size);
  return message;
}

// Messages passed over while waiting are dropped, so the answer to another Ask that arrives here
// is lost to a later Receive. A signal has no reply_to and so never matches.
std::optional<TReply> TBus::ReplyTo(std::uint32_t serial, TDeadline deadline) {
  // Signals, such as the name that Hello gives, and other replies come between.
  while (const auto incoming = Receive(deadline))
    if (incoming->reply_to == serial) return incoming->reply;
  return std::nullopt;
}

}  // namespace vcl::dbus
