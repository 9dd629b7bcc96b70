// The client's address behind the operator's own proxies.

#include "client_address.h"

#include "http_message.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string_view>

namespace zumbra::board {
namespace {

// inet_pton takes a bare address, so an entry with a port or a host name fails both tests; sixteen
// bytes are room enough for either family.
bool IsAddress(const std::string& text) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, text.c_str(), bytes) == 1 ||
         inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

std::vector<std::string> Hops(const std::string& text) {
  const auto items = ListItems(text);
  return {items.begin(), items.end()};
}

}  // namespace

std::string ClientAddress(const std::string& peer, const std::string& forwarded,
                          const std::vector<std::string>& trusted_proxies) {
  const auto trusted = [&](const std::string& address) {
    return std::find(trusted_proxies.begin(), trusted_proxies.end(), address) !=
           trusted_proxies.end();
  };
  std::string believed = peer;
  if (!trusted(peer) || forwarded.empty()) return believed;
  const std::vector<std::string> hops = Hops(forwarded);
  // With P and Q trusted, peer P and the list "A, B, Q", Q is believed and passed over, then B is
  // believed and returned as the first untrusted hop. A is not looked at, since B could have
  // written it itself.
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    if (!IsAddress(*hop)) return believed;
    believed = *hop;
    if (!trusted(believed)) return believed;
  }
  return believed;
}

std::string RateKey(const std::string& address) {
  unsigned char bytes[16];
  if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return address;
  if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return address;
  char text[INET6_ADDRSTRLEN] = {};
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::equal(bytes, bytes + 12, kMapped)) {
    inet_ntop(AF_INET, bytes + 12, text, sizeof text);
    return text;
  }
  // Zeroing the last eight bytes leaves the /64 prefix, so addresses that share it give one key.
  std::fill(bytes + 8, bytes + 16, 0);
  inet_ntop(AF_INET6, bytes, text, sizeof text);
  return std::string(text) + "/64";
}

bool ReadAddressList(const std::string& text, std::vector<std::string>& addresses) {
  std::vector<std::string> read = Hops(text);
  // The caller's list changes only when every item passes; a list without items passes too and
  // empties it.
  if (!std::all_of(read.begin(), read.end(), IsAddress)) return false;
  addresses = std::move(read);
  return true;
}

}  // namespace zumbra::board
