#pragma once
#include <stdexcept>
#include <string>

// The data layer's one error type: malformed bytes, a missing asset, a value that cannot be made.
// It passes to the caller; the data layer never catches its own failures.
class DataError : public std::runtime_error {
public:
    explicit DataError(const std::string& what) : std::runtime_error(what) {}
};
