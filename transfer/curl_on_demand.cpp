// libcurl and the thirty-odd libraries it brings are loaded when the first
// transfer needs them, not when the wizard starts: a window opens on its
// welcome page without them, and the silent check loads them at its first
// fetch instead of before main. The libcurl functions the wizard calls are
// defined here, hidden from every other library (libcurl's own calls stay
// libcurl's), and call the library's own; without the library they fail as
// libcurl does when it cannot start.
#define CURL_DISABLE_TYPECHECK  // the type checks are macros named as the functions defined here
#include <curl/curl.h>

#include <cstdarg>
#include <dlfcn.h>
#include <string>

#ifndef QUILVERN_CURL_LIBRARY
#error "QUILVERN_CURL_LIBRARY must name the libcurl to load (its soname)"
#endif

namespace {

using AnyFunction = void (*)();

// The loader's words when the library could not be loaded, "" otherwise.
std::string& LoadProblem()
{
    static std::string problem;
    return problem;
}

void* Library()
{
    static void* const library = [] {
        void* loaded = dlopen(QUILVERN_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!loaded) {
            const char* problem = dlerror();
            LoadProblem() = problem ? problem : "";
        }
        return loaded;
    }();
    return library;
}

// The function of that name in libcurl; null without the library.
template <class Function> Function Find(const char* name)
{
    void* library = Library();
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

constexpr const char* NotLoaded = "libcurl could not be loaded";

// The handle of curl_url_get is const in some libcurl versions, not in others.
template <class> struct FirstParameter;
template <class Result, class First, class... Rest> struct FirstParameter<Result (*)(First, Rest...)> {
    using Type = First;
};
using UrlToRead = FirstParameter<decltype(&curl_url_get)>::Type;

}  // namespace

// NOLINTBEGIN(readability-identifier-naming): libcurl's names
[[gnu::visibility("hidden")]] CURLcode curl_global_init(long flags)
{
    static const auto real = Find<decltype(&curl_global_init)>("curl_global_init");
    return real ? real(flags) : CURLE_FAILED_INIT;
}

[[gnu::visibility("hidden")]] CURL* curl_easy_init()
{
    static const auto real = Find<decltype(&curl_easy_init)>("curl_easy_init");
    return real ? real() : nullptr;
}

// curl.h declares these with an enumeration before the "...", and libcurl's
// own definitions start their lists after it in the same way: the
// enumeration takes an int's place, so what follows is found as after an
// int. Clang warns all the same.
#if defined(__clang__)
#define VA_START_AFTER_ENUM(list, last)                                                                                \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wvarargs\"") va_start(list, last);           \
    _Pragma("clang diagnostic pop")
#else
#define VA_START_AFTER_ENUM(list, last) va_start(list, last)
#endif

// The one argument after the option is of the type the option's number
// range says (curl.h: CURLOPTTYPE_...), and is passed on as that type.
[[gnu::visibility("hidden")]] CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...)
{
    static const auto real = Find<decltype(&curl_easy_setopt)>("curl_easy_setopt");
    if (!real) return CURLE_FAILED_INIT;
    va_list arguments;
    VA_START_AFTER_ENUM(arguments, option);
    CURLcode code = CURLE_OK;
    // curl_off_t is long on some platforms only.
    if (option < CURLOPTTYPE_OBJECTPOINT) {  // NOLINT(bugprone-branch-clone)
        code = real(easy, option, va_arg(arguments, long));
    } else if (option >= CURLOPTTYPE_FUNCTIONPOINT && option < CURLOPTTYPE_OFF_T) {
        code = real(easy, option, va_arg(arguments, AnyFunction));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        code = real(easy, option, va_arg(arguments, curl_off_t));
    } else {
        // Objects, strings, lists, callback data and blobs: pointers.
        code = real(easy, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return code;
}

// Every piece of information is written through a pointer.
[[gnu::visibility("hidden")]] CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...)
{
    static const auto real = Find<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
    if (!real) return CURLE_FAILED_INIT;
    va_list arguments;
    VA_START_AFTER_ENUM(arguments, info);
    const CURLcode code = real(easy, info, va_arg(arguments, void*));
    va_end(arguments);
    return code;
}

[[gnu::visibility("hidden")]] void curl_easy_cleanup(CURL* easy)
{
    static const auto real = Find<decltype(&curl_easy_cleanup)>("curl_easy_cleanup");
    if (real) real(easy);
}

[[gnu::visibility("hidden")]] const char* curl_easy_strerror(CURLcode code)
{
    static const auto real = Find<decltype(&curl_easy_strerror)>("curl_easy_strerror");
    return real ? real(code) : NotLoaded;
}

[[gnu::visibility("hidden")]] CURLM* curl_multi_init()
{
    static const auto real = Find<decltype(&curl_multi_init)>("curl_multi_init");
    return real ? real() : nullptr;
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy)
{
    static const auto real = Find<decltype(&curl_multi_add_handle)>("curl_multi_add_handle");
    return real ? real(multi, easy) : CURLM_INTERNAL_ERROR;
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy)
{
    static const auto real = Find<decltype(&curl_multi_remove_handle)>("curl_multi_remove_handle");
    return real ? real(multi, easy) : CURLM_INTERNAL_ERROR;
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    static const auto real = Find<decltype(&curl_multi_perform)>("curl_multi_perform");
    return real ? real(multi, running) : CURLM_INTERNAL_ERROR;
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd* extra, unsigned int count,
                                                        int timeoutMs, int* ready)
{
    static const auto real = Find<decltype(&curl_multi_poll)>("curl_multi_poll");
    return real ? real(multi, extra, count, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

[[gnu::visibility("hidden")]] CURLMsg* curl_multi_info_read(CURLM* multi, int* queued)
{
    static const auto real = Find<decltype(&curl_multi_info_read)>("curl_multi_info_read");
    return real ? real(multi, queued) : nullptr;
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_cleanup(CURLM* multi)
{
    static const auto real = Find<decltype(&curl_multi_cleanup)>("curl_multi_cleanup");
    return real ? real(multi) : CURLM_INTERNAL_ERROR;
}

[[gnu::visibility("hidden")]] const char* curl_multi_strerror(CURLMcode code)
{
    static const auto real = Find<decltype(&curl_multi_strerror)>("curl_multi_strerror");
    return real ? real(code) : NotLoaded;
}

[[gnu::visibility("hidden")]] CURLU* curl_url()
{
    static const auto real = Find<decltype(&curl_url)>("curl_url");
    return real ? real() : nullptr;
}

[[gnu::visibility("hidden")]] void curl_url_cleanup(CURLU* url)
{
    static const auto real = Find<decltype(&curl_url_cleanup)>("curl_url_cleanup");
    if (real) real(url);
}

[[gnu::visibility("hidden")]] CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content,
                                                     unsigned int flags)
{
    static const auto real = Find<decltype(&curl_url_set)>("curl_url_set");
    return real ? real(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

[[gnu::visibility("hidden")]] CURLUcode curl_url_get(UrlToRead url, CURLUPart part, char** content, unsigned int flags)
{
    static const auto real = Find<decltype(&curl_url_get)>("curl_url_get");
    return real ? real(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

[[gnu::visibility("hidden")]] void curl_free(void* memory)
{
    static const auto real = Find<decltype(&curl_free)>("curl_free");
    if (real) real(memory);
}
[[gnu::visibility("hidden")]] struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text)
{
    static const auto real = Find<decltype(&curl_slist_append)>("curl_slist_append");
    return real ? real(list, text) : nullptr;
}

[[gnu::visibility("hidden")]] void curl_slist_free_all(struct curl_slist* list)
{
    static const auto real = Find<decltype(&curl_slist_free_all)>("curl_slist_free_all");
    if (real) real(list);
}
// NOLINTEND(readability-identifier-naming)

namespace quilvern {

std::string CurlLoadProblem()
{
    Library();
    return LoadProblem();
}

}  // namespace quilvern
