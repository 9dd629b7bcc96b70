#pragma once
// Whose request it is, for the rate limits: the peer's address, or, when the peer is a proxy
// the operator named, the address that proxy says it forwarded. Nothing a client writes is
// believed unless it came through such a proxy.

#include <string>
#include <vector>

namespace zumbra::board {

// `forwarded` is the X-Forwarded-For header as received (empty when absent): the nearest
// hop is last. Walks back over the trusted proxies and gives the first address before them;
// a hop that is no address, or a list of trusted hops only, gives the last one believed.
std::string ClientAddress(const std::string& peer, const std::string& forwarded,
                          const std::vector<std::string>& trusted_proxies);

// The addresses of a comma-separated list, or none when any is not an IPv4 or IPv6 address.
bool ReadAddressList(const std::string& text, std::vector<std::string>& addresses);

}  // namespace zumbra::board
