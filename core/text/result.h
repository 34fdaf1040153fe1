// Errors as values. A Result holds either a value or an error; each subsystem
// has its own error type (a code and where it happened), and the words for it
// are made where the error is shown, by the describe() of that type. Error,
// a plain message, serves the places whose failures are only ever passed on
// as they are (a system call's reason, a test helper).
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace lumivex {

struct Error {
    std::string message;
    int system_error = 0;  // errno behind the message, when a system call failed
};

template <class T, class E = Error>
class [[nodiscard]] Result {
  public:
    using value_type = T;
    using error_type = E;

    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& failure() const { return std::get<1>(state_); }

    // The message of an Error; other error types are described by the caller.
    const std::string& error() const requires std::is_same_v<E, Error> {
        return std::get<1>(state_).message;
    }

  private:
    std::variant<T, E> state_;
};

struct Ok {};

// Result<void> spelled as a value type.
template <class E = Error>
using StatusOf = Result<Ok, E>;
using Status = StatusOf<Error>;

inline Status ok_status() {
    return Ok{};
}

}  // namespace lumivex
