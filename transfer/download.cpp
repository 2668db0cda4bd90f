#include "download.h"

#include "text_routines.h"

#include <curl/curl.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>

namespace {

// curl_global_init is not thread-safe; a function-local static runs it once.
bool CurlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

constexpr const char* kRedirectProtocols = "http,https,ftp,ftps";

const char* FirstAddressProtocols(AddressTrust trust)
{
    // A local file is fine when the user typed the address, never when a
    // downloaded PAD file names it.
    return trust == AddressTrust::Settings ? "http,https,ftp,ftps,file" : "http,https,ftp,ftps";
}

#if LIBCURL_VERSION_NUM < 0x075500
long ProtocolMask(const char* list)
{
    long mask = CURLPROTO_HTTP | CURLPROTO_HTTPS | CURLPROTO_FTP | CURLPROTO_FTPS;
    if (std::string_view(list).find("file") != std::string_view::npos) mask |= CURLPROTO_FILE;
    return mask;
}
#endif

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct WriteTarget {
    std::FILE* File = nullptr;
    std::uint64_t Written = 0;
    std::uint64_t MaxBytes = 0;
};

// Returning less than the size offered makes libcurl stop with a write error.
extern "C" size_t WriteToFile(char* data, size_t size, size_t count, void* user)
{
    auto* target = static_cast<WriteTarget*>(user);
    const size_t length = size * count;
    if (target->MaxBytes > 0 && (length > target->MaxBytes || target->Written > target->MaxBytes - length))
        return 0; // servers without Content-Length are capped here
    if (length > 0 && std::fwrite(data, 1, length, target->File) != length) return 0;
    target->Written += length;
    return length;
}

std::uint64_t NonNegative(curl_off_t value)
{
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

// Non-zero aborts the transfer. The handler runs inside libcurl's C frames,
// so nothing may unwind out of here: a throwing handler counts as a cancel.
extern "C" int ReportProgress(void* user, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t)
{
    const auto* handler = static_cast<const DownloadProgressHandler*>(user);
    try {
        return (*handler)(NonNegative(downloadNow), NonNegative(downloadTotal)) ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

bool IsHttpScheme(std::string_view scheme)
{
    // libcurl reports the scheme upper-case in some versions, lower in others.
    const std::string lower = LowerCaseAscii(scheme);
    return lower == "http" || lower == "https";
}

// FAILONERROR only catches statuses from 400 up, and a 3xx without Location
// leaves FOLLOWLOCATION nothing to follow: its body would pass for the file.
// file: and ftp(s) have no such answers; for them CURLE_OK is the verdict.
bool EndedWithPlainSuccess(CURL* easy)
{
    const char* scheme = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_SCHEME, &scheme) != CURLE_OK || scheme == nullptr) return false;
    if (!IsHttpScheme(scheme)) return true;
    long status = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return false;
    return status >= 200 && status <= 299;
}

bool HasNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

bool Configure(CURL* easy, const DownloadRequest& request, WriteTarget& target)
{
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };

    set(CURLOPT_URL, request.Address.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    set(CURLOPT_PROTOCOLS_STR, FirstAddressProtocols(request.Trust));
    set(CURLOPT_REDIR_PROTOCOLS_STR, kRedirectProtocols);
#else
    set(CURLOPT_PROTOCOLS, ProtocolMask(FirstAddressProtocols(request.Trust)));
    set(CURLOPT_REDIR_PROTOCOLS, ProtocolMask(kRedirectProtocols));
#endif
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 10L);
    set(CURLOPT_FAILONERROR, 1L);
    // Some web servers refuse requests that carry no user agent at all.
    set(CURLOPT_USERAGENT, "Quilvern");
    set(CURLOPT_CONNECTTIMEOUT, request.ConnectTimeoutSeconds);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, request.LowSpeedSeconds);
    set(CURLOPT_TIMEOUT, request.TotalTimeoutSeconds);
    if (request.MaxBytes > 0) {
        // Refuses early when the server announces the size; the write
        // callback enforces the cap when it does not.
        constexpr curl_off_t largest = std::numeric_limits<curl_off_t>::max();
        const curl_off_t cap = request.MaxBytes > static_cast<std::uint64_t>(largest)
                                   ? largest
                                   : static_cast<curl_off_t>(request.MaxBytes);
        set(CURLOPT_MAXFILESIZE_LARGE, cap);
    }
    set(CURLOPT_WRITEFUNCTION, &WriteToFile);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&target));
    if (request.Progress) {
        set(CURLOPT_XFERINFOFUNCTION, &ReportProgress);
        set(CURLOPT_XFERINFODATA, const_cast<void*>(static_cast<const void*>(&request.Progress)));
        set(CURLOPT_NOPROGRESS, 0L);
    } else {
        set(CURLOPT_NOPROGRESS, 1L);
    }
    return ok;
}

} // namespace

bool DownloadToFile(const DownloadRequest& request)
{
    // c_str() would silently cut these at the NUL and act on another address
    // or file than the one asked for.
    if (request.Address.empty() || request.Destination.empty() || HasNul(request.Address) ||
        HasNul(request.Destination))
        return false;
    if (!CurlReady()) return false;

    EasyHandle easy(curl_easy_init());
    if (!easy) return false;

    FileHandle file(std::fopen(request.Destination.c_str(), "wb"));
    if (!file) return false;

    WriteTarget target;
    target.File = file.get();
    target.MaxBytes = request.MaxBytes;
    if (!Configure(easy.get(), request, target)) return false;

    const bool transferred = curl_easy_perform(easy.get()) == CURLE_OK && EndedWithPlainSuccess(easy.get());
    easy.reset();

    // A failed flush (disk full) loses the tail of the file: not a success.
    const bool flushed = std::fclose(file.release()) == 0;
    return transferred && flushed;
}
