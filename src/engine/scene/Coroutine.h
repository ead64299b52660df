#pragma once
// The coroutine library types. The browser build's libc++ (emscripten 3.1.6) has them only as the
// older <experimental/coroutine>; there they are brought into std under their C++20 names, which is
// also where its clang looks for them.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
