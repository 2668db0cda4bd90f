#pragma once
// The desktop's proxy for an address, for when the environment names none.
#include <optional>
#include <string>
#include <vector>

namespace quilvern {

// True when any proxy variable libcurl reads is set (http_proxy,
// https_proxy, ftp_proxy, all_proxy, no_proxy, and their upper-case forms
// libcurl accepts): libcurl then decides alone.
bool ProxyVariablesSet();

// Of the proxies the desktop lists for an address, in its order, the first
// libcurl can use: "" for a direct connection, else the proxy's address;
// nullopt when none of them is usable (the caller leaves libcurl's default).
std::optional<std::string> FirstUsableProxy(const std::vector<std::string>& listed);

// Whether the address's host is this machine (localhost, 127.x.x.x, [::1]).
bool NamesLoopbackHost(const std::string& address);

// The proxy to set for address: nullopt when the environment decides, or
// when the build has no libproxy or it answers nothing usable; "" (direct)
// for this machine, without asking the desktop. HTTP_PROXY counts neither
// here nor for libcurl.
std::optional<std::string> DesktopProxyFor(const std::string& address);

}  // namespace quilvern
