// libcurl is loaded the first time a mail or a web request needs it, not when the program starts:
// it and the thirty-odd libraries it brings (TLS, Kerberos, LDAP, SSH, IDN...) were most of what the
// dynamic loader did before the first frame, and most sessions never send anything.
//
// The program is not linked against libcurl. These are the few libcurl entry points SmtpClient and
// WebRequest call, under libcurl's own names and declarations, each handing on to the function of
// the same name in libcurl.so.4, opened on first use. When the library cannot be opened (it is a
// package dependency, so only on a broken system) every call fails the way libcurl reports a
// failure: null handles, CURLE_FAILED_INIT, and the callers' own error paths take over.
#define CURL_DISABLE_TYPECHECK  // the checking macros would rename the definitions below
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string>

#include "engine/core/Debug.h"

namespace {

// The soname of libcurl's ABI 4 (libcurl4 on Debian), the one the headers describe.
constexpr const char* kLibrary = "libcurl.so.4";

struct Api {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_mime* (*mime_init)(CURL*) = nullptr;
    void (*mime_free)(curl_mime*) = nullptr;
    curl_mimepart* (*mime_addpart)(curl_mime*) = nullptr;
    CURLcode (*mime_name)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_filename)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_type)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_data)(curl_mimepart*, const char*, size_t) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    bool ok = false;
};

template <class F>
bool Bind(void* lib, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

const Api& Lib() {
    static Api api;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept open for the rest of the process: handles and callbacks may outlive any one caller.
        void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            engine::Debug::LogError(std::string("cannot load ") + kLibrary + ": " +
                                    (why ? why : "not found"));
            return;
        }
        Api a;
        bool ok =
            Bind(lib, "curl_global_init", a.global_init) && Bind(lib, "curl_easy_init", a.easy_init) &&
            Bind(lib, "curl_easy_cleanup", a.easy_cleanup) && Bind(lib, "curl_easy_setopt", a.easy_setopt) &&
            Bind(lib, "curl_easy_getinfo", a.easy_getinfo) &&
            Bind(lib, "curl_easy_perform", a.easy_perform) &&
            Bind(lib, "curl_easy_strerror", a.easy_strerror) && Bind(lib, "curl_mime_init", a.mime_init) &&
            Bind(lib, "curl_mime_free", a.mime_free) && Bind(lib, "curl_mime_addpart", a.mime_addpart) &&
            Bind(lib, "curl_mime_name", a.mime_name) && Bind(lib, "curl_mime_filename", a.mime_filename) &&
            Bind(lib, "curl_mime_type", a.mime_type) && Bind(lib, "curl_mime_data", a.mime_data) &&
            Bind(lib, "curl_multi_init", a.multi_init) && Bind(lib, "curl_multi_cleanup", a.multi_cleanup) &&
            Bind(lib, "curl_multi_add_handle", a.multi_add_handle) &&
            Bind(lib, "curl_multi_remove_handle", a.multi_remove_handle) &&
            Bind(lib, "curl_multi_perform", a.multi_perform) &&
            Bind(lib, "curl_multi_info_read", a.multi_info_read) &&
            Bind(lib, "curl_slist_append", a.slist_append) &&
            Bind(lib, "curl_slist_free_all", a.slist_free_all);
        if (!ok) {
            engine::Debug::LogError(std::string(kLibrary) + " lacks a function the game calls");
            return;
        }
        a.ok = true;
        api = a;
    });
    return api;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    return Lib().ok ? Lib().global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    return Lib().ok ? Lib().easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
    if (Lib().ok) Lib().easy_cleanup(curl);
}

// libcurl's declarations fix the last named parameter of the two calls below as an enum, which clang
// warns may be promoted before va_start; libcurl itself reads its arguments the same way.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// One value follows the option; its type is told by the option's number, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    if (!Lib().ok) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = Lib().easy_setopt(curl, option, va_arg(ap, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        rc = Lib().easy_setopt(curl, option, va_arg(ap, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Fn = void (*)(void);
        rc = Lib().easy_setopt(curl, option, va_arg(ap, Fn));
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = Lib().easy_setopt(curl, option, va_arg(ap, curl_off_t));
    } else {
        rc = Lib().easy_setopt(curl, option, va_arg(ap, void*));
    }
    va_end(ap);
    return rc;
}

// Every query answers through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    if (!Lib().ok) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    CURLcode rc = Lib().easy_getinfo(curl, info, va_arg(ap, void*));
    va_end(ap);
    return rc;
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

CURLcode curl_easy_perform(CURL* curl) {
    return Lib().ok ? Lib().easy_perform(curl) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    return Lib().ok ? Lib().easy_strerror(code) : "libcurl is not available";
}

curl_mime* curl_mime_init(CURL* easy) {
    return Lib().ok ? Lib().mime_init(easy) : nullptr;
}

void curl_mime_free(curl_mime* mime) {
    if (Lib().ok) Lib().mime_free(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime) {
    return Lib().ok ? Lib().mime_addpart(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name) {
    return Lib().ok ? Lib().mime_name(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* filename) {
    return Lib().ok ? Lib().mime_filename(part, filename) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_type(curl_mimepart* part, const char* mimetype) {
    return Lib().ok ? Lib().mime_type(part, mimetype) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t datasize) {
    return Lib().ok ? Lib().mime_data(part, data, datasize) : CURLE_FAILED_INIT;
}

CURLM* curl_multi_init(void) {
    return Lib().ok ? Lib().multi_init() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    return Lib().ok ? Lib().multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    return Lib().ok ? Lib().multi_add_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    return Lib().ok ? Lib().multi_remove_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return Lib().ok ? Lib().multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    return Lib().ok ? Lib().multi_info_read(multi, queued) : nullptr;
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    return Lib().ok ? Lib().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (Lib().ok) Lib().slist_free_all(list);
}

}  // extern "C"
