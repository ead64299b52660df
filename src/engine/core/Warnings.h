#pragma once

// g++ 12 at -O3 (Release builds) reports the std::string it inlines for `"text" + s` and for
// assigning a short literal as a memcpy whose source and target may overlap (-Wrestrict). It is a
// known false positive of that compiler (its bug 105651): the two buffers never overlap. The pair
// below silences that one warning around the one statement, and only for g++.
#if defined(__GNUC__) && !defined(__clang__)
#define BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define BINGO_STRING_RESTRICT_FALSE_POSITIVE_END _Pragma("GCC diagnostic pop")
#else
#define BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
#define BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
#endif
