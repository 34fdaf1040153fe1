// Errors as values: a Result holds either a value or a message that says what
// went wrong and where (line, item), ready to be shown to the user.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace lumivex {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return std::get<Error>(state_).message; }

private:
    std::variant<T, Error> state_;
};

struct Ok {};

// Result<void> spelled as a value type.
using Status = Result<Ok>;

inline Status ok_status() { return Ok{}; }

}  // namespace lumivex
