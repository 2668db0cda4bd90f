#include "transfer/curl_transfer.h"

#include "text/text_routines.h"
#include "transfer/address_encoding.h"
#include "transfer/curl_on_demand.h"
#include "transfer/desktop_proxy.h"
#include "transfer/transfer_limits.h"
#include "transfer/user_agent.h"

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>

namespace quilvern {

namespace {

using Reason = DownloadResult::Reason;
using Clock = std::chrono::steady_clock;

// Fewer, larger receives for bulk transfers (libcurl's default is 16 KiB).
constexpr long ReceiveBufferBytes = 512L * 1024;
// Progress reports come at least this often, also while nothing arrives, so
// that the window stays responsive and a Cancel acts at once.
constexpr auto ReportInterval = std::chrono::milliseconds(50);

// curl_global_init is not thread-safe; a function-local static runs it once.
bool CurlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

#if LIBCURL_VERSION_NUM < 0x075500
long ProtocolMask(std::string_view list)
{
    long mask = CURLPROTO_HTTP | CURLPROTO_HTTPS | CURLPROTO_FTP | CURLPROTO_FTPS;
    if (list.find("file") != std::string_view::npos) mask |= CURLPROTO_FILE;
    return mask;
}
#endif

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct WriteState {
    BodySink* Sink = nullptr;
    std::uint64_t Written = 0;
    std::uint64_t MaxBytes = 0;
    bool OverCap = false;
    bool SinkStopped = false;
};

// Returning less than the size offered makes libcurl stop with a write error.
extern "C" size_t TakeBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<WriteState*>(user);
    const size_t length = size * count;
    // Counted after decoding: a small compressed answer may inflate past
    // the cap, and servers without Content-Length are capped here too.
    if (state->MaxBytes > 0 && (length > state->MaxBytes || state->Written > state->MaxBytes - length)) {
        state->OverCap = true;
        return 0;
    }
    if (length > 0 && !state->Sink->Take(data, length)) {
        state->SinkStopped = true;
        return 0;
    }
    state->Written += length;
    return length;
}

extern "C" size_t TakeHeader(char* data, size_t size, size_t count, void* user)
{
    const auto* onHeader = static_cast<const std::function<void(std::string_view)>*>(user);
    (*onHeader)(std::string_view(data, size * count));
    return size * count;
}

std::uint64_t NonNegative(curl_off_t value)
{
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

// The handler runs inside our loop, not inside libcurl, but may still throw:
// a throwing handler counts as a cancel.
bool WantsCancel(const DownloadProgressHandler& handler, CURL* easy)
{
    curl_off_t now = 0;
    curl_off_t total = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &now);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    try {
        return handler(NonNegative(now), NonNegative(total));
    } catch (...) {
        return true;
    }
}

bool IsHttpScheme(std::string_view scheme)
{
    // libcurl reports the scheme upper-case in some versions, lower in others.
    const std::string lower = LowerCaseAscii(scheme);
    return lower == "http" || lower == "https";
}

DownloadResult Failure(Reason why, std::string detail = {}, long status = 0)
{
    DownloadResult result;
    result.Why = why;
    result.Detail = std::move(detail);
    result.Status = status;
    return result;
}

bool Configure(CURL* easy, const TransferSetup& setup, const std::string& address, WriteState& state, char* errors,
               const std::optional<std::string>& proxy, curl_slist* headers)
{
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };

    set(CURLOPT_URL, address.c_str());
    set(CURLOPT_ERRORBUFFER, errors);
    set(CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    set(CURLOPT_PROTOCOLS_STR, CurlProtocols(setup.Use));
    set(CURLOPT_REDIR_PROTOCOLS_STR, CurlProtocols(AddressUse::Redirect));
#else
    set(CURLOPT_PROTOCOLS, ProtocolMask(CurlProtocols(setup.Use)));
    set(CURLOPT_REDIR_PROTOCOLS, ProtocolMask(CurlProtocols(AddressUse::Redirect)));
#endif
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 10L);
    set(CURLOPT_FAILONERROR, 1L);
    // Some web servers refuse requests that carry no user agent at all; the
    // version tells an author which releases poll them.
    set(CURLOPT_USERAGENT, UserAgent().c_str());
    set(CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, setup.LowSpeedSeconds);
    set(CURLOPT_TIMEOUT, setup.TotalTimeoutSeconds);
    set(CURLOPT_BUFFERSIZE, ReceiveBufferBytes);
    if (setup.AcceptCompressed) set(CURLOPT_ACCEPT_ENCODING, "");  // every encoding this libcurl decodes
    if (proxy) set(CURLOPT_PROXY, proxy->c_str());                 // "": a direct connection
    if (setup.MaxBytes > 0) {
        // Refuses early when the server announces the size; the write
        // callback enforces the cap when it does not.
        constexpr curl_off_t largest = std::numeric_limits<curl_off_t>::max();
        const curl_off_t cap =
            setup.MaxBytes > static_cast<std::uint64_t>(largest) ? largest : static_cast<curl_off_t>(setup.MaxBytes);
        set(CURLOPT_MAXFILESIZE_LARGE, cap);
    }
    if (setup.HeadOnly) set(CURLOPT_NOBODY, 1L);
    if (setup.Range) set(CURLOPT_RANGE, setup.Range);
    if (headers) set(CURLOPT_HTTPHEADER, headers);
    if (setup.OnHeader) {
        set(CURLOPT_HEADERFUNCTION, &TakeHeader);
        set(CURLOPT_HEADERDATA, const_cast<void*>(static_cast<const void*>(&setup.OnHeader)));
    }
    set(CURLOPT_WRITEFUNCTION, &TakeBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&state));
    set(CURLOPT_NOPROGRESS, 1L);  // progress is reported by the loop below
    return ok;
}

// FAILONERROR only catches statuses from 400 up, and a 3xx without Location
// leaves FOLLOWLOCATION nothing to follow: its body would pass for the file.
// file: and ftp(s) have no such answers.
DownloadResult Completed(CURL* easy, long status)
{
    const char* scheme = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_SCHEME, &scheme) != CURLE_OK || scheme == nullptr)
        return Failure(Reason::NetworkError, "no scheme reported");
    if (IsHttpScheme(scheme) && (status < 200 || status > 299)) return Failure(Reason::HttpStatus, {}, status);
    DownloadResult result;
    result.Status = status;
    return result;
}

// libcurl gives one code for the connect limit, the whole-transfer limit
// and the low-speed limit; which one ran out follows from the clock.
Reason TimeoutReason(CURL* easy, const TransferSetup& setup)
{
    curl_off_t total = 0;
    curl_off_t connected = 0;
    curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &total);
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
    const curl_off_t limit = static_cast<curl_off_t>(setup.TotalTimeoutSeconds) * 1000000;
    if (setup.TotalTimeoutSeconds > 0 && total >= limit - 100000) return Reason::TimedOut;
    return connected > 0 ? Reason::Stalled : Reason::TimedOut;
}

DownloadResult Classify(CURLcode code, CURL* easy, const TransferSetup& setup, const WriteState& state,
                        const char* errors)
{
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    std::string detail = errors[0] != '\0' ? errors : curl_easy_strerror(code);
    // A socket that could not be made for want of descriptors or memory
    // says nothing about the connection.
    long systemError = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &systemError);
    if (code == CURLE_OUT_OF_MEMORY) return Failure(Reason::LocalFailure, std::strerror(ENOMEM), status);
    if (code != CURLE_OK && code != CURLE_WRITE_ERROR && IsLocalLimitError(static_cast<int>(systemError)))
        return Failure(Reason::LocalFailure, std::strerror(static_cast<int>(systemError)), status);
    switch (code) {
    case CURLE_OK: return Completed(easy, status);
    case CURLE_HTTP_RETURNED_ERROR: return Failure(Reason::HttpStatus, {}, status);
    case CURLE_WRITE_ERROR:
        if (state.OverCap) return Failure(Reason::TooLarge, {}, status);
        if (state.SinkStopped && state.Sink->StopReason == Reason::Done) return Completed(easy, status);
        return Failure(state.Sink->StopReason, state.Sink->StopDetail, status);
    case CURLE_FILESIZE_EXCEEDED: return Failure(Reason::TooLarge, {}, status);
    case CURLE_OPERATION_TIMEDOUT: return Failure(TimeoutReason(easy, setup), detail, status);
    case CURLE_UNSUPPORTED_PROTOCOL: return Failure(Reason::RefusedAddress, detail, status);
    case CURLE_URL_MALFORMAT: return Failure(Reason::MalformedAddress, detail, status);
    default: return Failure(Reason::NetworkError, detail, status);
    }
}

std::uint64_t WireBytes(CURL* easy)
{
    curl_off_t bytes = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &bytes);
    return NonNegative(bytes);
}

}  // namespace

DownloadResult CheckAddress(const std::string& address, AddressUse use)
{
    // c_str() would silently cut the address at a NUL and fetch another one.
    if (address.empty() || address.find('\0') != std::string::npos)
        return Failure(Reason::MalformedAddress, address.empty() ? "empty" : "holds a NUL");
    if (!IsAllowed(use, address)) return Failure(Reason::RefusedAddress, "scheme not allowed here");
    // The policy holds for what libcurl is given: mapping a host name may
    // make another scheme, host or port of it ("ｆｉｌｅ:///", "127.0.0.1：80").
    const std::optional<std::string> sent = AddressToSend(address);
    if (!sent) return Failure(Reason::RefusedAddress, "the host name has no IDNA form that is a host name");
    if (!IsAllowed(use, *sent) || FetchScheme(*sent) != FetchScheme(address))
        return Failure(Reason::RefusedAddress, "the host name, mapped, changes the scheme");
    return {};
}

DownloadResult RunTransfer(const TransferSetup& setup, BodySink& sink)
{
    if (DownloadResult checked = CheckAddress(setup.Address, setup.Use); !checked) return checked;
    // Loading and starting libcurl fail on this machine alone: its library
    // missing or unmappable, no descriptor for its wake-up pipe, no memory.
    // The loader keeps errno to itself but says why in its message.
    const auto initFailure = [] {
        const int error = errno;
        if (IsLocalLimitError(error)) return Failure(Reason::LocalFailure, std::strerror(error));
        const std::string problem = CurlLoadProblem();
        return Failure(Reason::LocalFailure, problem.empty() ? "libcurl could not be initialised" : problem);
    };
    errno = 0;
    if (!CurlReady()) return initFailure();

    std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiCleanup> multi(curl_multi_init());
    if (!easy || !multi) return initFailure();

    const std::string address = EncodeAddress(setup.Address);
    WriteState state;
    state.Sink = &sink;
    state.MaxBytes = setup.MaxBytes;
    char errors[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, ListCleanup> headers;
    for (const std::string& header : setup.Headers) {
        curl_slist* longer = curl_slist_append(headers.get(), header.c_str());
        if (!longer) return Failure(Reason::NetworkError, "libcurl could not take a request header");
        (void)headers.release();
        headers.reset(longer);
    }
    if (!Configure(easy.get(), setup, address, state, errors, DesktopProxyFor(address), headers.get()))
        return Failure(Reason::NetworkError, "libcurl refused an option");

    // A cancel set before the download stops it at this first report,
    // before any connection.
    const DownloadProgressHandler* progress = setup.Progress;
    if (progress && WantsCancel(*progress, easy.get())) return Failure(Reason::Cancelled);

    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK)
        return Failure(Reason::NetworkError, "libcurl could not start the transfer");
    struct Detach {
        CURLM* Multi;
        CURL* Easy;
        ~Detach() { curl_multi_remove_handle(Multi, Easy); }
    } detach{multi.get(), easy.get()};

    auto lastReport = Clock::now();
    for (;;) {
        int running = 0;
        const CURLMcode performed = curl_multi_perform(multi.get(), &running);
        if (performed != CURLM_OK) return Failure(Reason::NetworkError, curl_multi_strerror(performed));
        if (running == 0) break;
        if (progress && Clock::now() - lastReport >= ReportInterval) {
            if (WantsCancel(*progress, easy.get())) return Failure(Reason::Cancelled);
            lastReport = Clock::now();
        }
        const int waitMs = progress ? static_cast<int>(ReportInterval.count()) : 1000;
        const CURLMcode polled = curl_multi_poll(multi.get(), nullptr, 0, waitMs, nullptr);
        if (polled != CURLM_OK) return Failure(Reason::NetworkError, curl_multi_strerror(polled));
    }

    CURLcode code = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
        if (message->msg == CURLMSG_DONE) code = message->data.result;

    DownloadResult result = Classify(code, easy.get(), setup, state, errors);
    result.Bytes = WireBytes(easy.get());
    const char* effective = nullptr;
    if (curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.FinalAddress = effective;
    // The last report shows the whole amount; a cancel there still counts.
    if (result && progress && WantsCancel(*progress, easy.get())) return Failure(Reason::Cancelled);
    return result;
}

}  // namespace quilvern
