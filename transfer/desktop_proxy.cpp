#include "transfer/desktop_proxy.h"

#include "text/text_routines.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <optional>

#if QUILVERN_HAVE_LIBPROXY
#include <proxy.h>

namespace quilvern {

#endif

bool ProxyVariablesSet()
{
    // libcurl ignores HTTP_PROXY: a CGI program gets it from a request header.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

std::optional<std::string> FirstUsableProxy(const std::vector<std::string>& listed)
{
    for (const auto& proxy : listed) {
        const std::string lower = LowerCaseAscii(proxy);
        if (lower.starts_with("direct://")) return std::string();
        for (const char* scheme : {"http://", "https://", "socks4://", "socks4a://", "socks5://", "socks5h://"})
            if (lower.starts_with(scheme)) return proxy;
    }
    return std::nullopt;
}

bool NamesLoopbackHost(const std::string& address)
{
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_GUESS_SCHEME) != CURLUE_OK) return false;
    char* host = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr) return false;
    const std::string name = LowerCaseAscii(host);
    curl_free(host);
    const bool numeric = name.find_first_not_of("0123456789.") == std::string::npos;
    return name == "localhost" || name == "[::1]" || (numeric && name.starts_with("127."));
}

#if QUILVERN_HAVE_LIBPROXY
namespace {

struct FactoryFree {
    void operator()(pxProxyFactory* factory) const { px_proxy_factory_free(factory); }
};

// Made once: it loads the desktop's configuration modules.
pxProxyFactory* Factory()
{
    static const std::unique_ptr<pxProxyFactory, FactoryFree> factory(px_proxy_factory_new());
    return factory.get();
}

// libproxy falls back on HTTP_PROXY, which a CGI environment sets from a
// request header; it is hidden while libproxy is asked, so that it counts
// nowhere. Transfers are started on one thread, so nothing else reads the
// environment meanwhile.
class HiddenVariable {
public:
    explicit HiddenVariable(const char* name) : name_(name)
    {
        const char* value = std::getenv(name);
        if (value == nullptr) return;
        saved_ = value;
        ::unsetenv(name);
    }
    ~HiddenVariable()
    {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
    }
    HiddenVariable(const HiddenVariable&) = delete;
    HiddenVariable& operator=(const HiddenVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace

std::optional<std::string> DesktopProxyFor(const std::string& address)
{
    if (ProxyVariablesSet()) return std::nullopt;
    // This machine is reached directly; asking the desktop could mean a
    // proxy auto-discovery on the network for nothing.
    if (NamesLoopbackHost(address)) return std::string();
    pxProxyFactory* factory = Factory();
    if (factory == nullptr) return std::nullopt;
    char** proxies = nullptr;
    {
        const HiddenVariable hidden("HTTP_PROXY");
        proxies = px_proxy_factory_get_proxies(factory, address.c_str());
    }
    if (proxies == nullptr) return std::nullopt;
    std::vector<std::string> listed;
    for (char** at = proxies; *at != nullptr; ++at) listed.emplace_back(*at);
    px_proxy_factory_free_proxies(proxies);
    return FirstUsableProxy(listed);
}
#else
std::optional<std::string> DesktopProxyFor(const std::string& address)
{
    if (!ProxyVariablesSet() && NamesLoopbackHost(address)) return std::string();
    return std::nullopt;
}
#endif

}  // namespace quilvern
