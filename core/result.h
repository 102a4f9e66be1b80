#pragma once
// The one way the program reports failure: a function that can fail returns a Result, which holds
// either its value or an Error whose message names what failed and why, in one line for the user.
// Result is [[nodiscard]], so a call whose outcome nobody looks at is a compile warning.
//
//   Result<std::string> text = ReadSmallTextFile(...);
//   if (!text) return text.Failure();  // passes the same Error up, into a Result of any type
//   Use(text.Value());

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tandra {

struct Error {
  std::string Message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  // The value; asking for it after a failure throws std::bad_variant_access.
  T& Value() & { return std::get<0>(state_); }
  const T& Value() const& { return std::get<0>(state_); }
  T&& Value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }

  // The failure; asking for it after a success throws std::bad_variant_access.
  const Error& Failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// For what succeeds with nothing to give back: Result<void>{} is a success.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool Ok() const { return !error_.has_value(); }
  explicit operator bool() const { return Ok(); }

  // The failure; asking for it after a success throws std::bad_optional_access.
  const Error& Failure() const { return error_.value(); }

 private:
  std::optional<Error> error_;
};

}  // namespace tandra
