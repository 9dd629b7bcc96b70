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

// The key a client's requests are limited by: an IPv4 address, or an IPv6 address's /64
// ("2001:db8:1:2::/64"), since every IPv6 host has a /64 to choose its addresses from; an
// IPv4 address mapped into IPv6 is the IPv4 address. Anything else is kept as it is.
std::string RateKey(const std::string& address);

// The addresses of a comma-separated list, or none when any is not an IPv4 or IPv6 address.
bool ReadAddressList(const std::string& text, std::vector<std::string>& addresses);

}  // namespace zumbra::board
