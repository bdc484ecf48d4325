#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace norv {

// The error half of a Result: a human-readable text, already phrased for the caller.
struct Error {
    std::string message;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

// A value or an error: by default an error text, or an error type of the caller's own where
// the caller must tell failures apart. Mirrors the member names of std::expected, which g++
// 12 lacks in C++20 mode, so the code can move to it later without churn.
template <typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return m_data.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The error text for an Error, else the error itself.
    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Error>) {
            return (std::get<1>(m_data).message);
        } else {
            return (std::get<1>(m_data));
        }
    }

private:
    std::variant<T, E> m_data;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : m_error(std::move(error)) {}

    bool has_value() const { return !m_error.has_value(); }
    explicit operator bool() const { return has_value(); }

    // The error text for an Error, else the error itself.
    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Error>) {
            // A success reads as an empty text.
            static const std::string none;
            return m_error ? m_error->message : none;
        } else {
            return (*m_error);
        }
    }

private:
    std::optional<E> m_error;
};

inline Result<void> ok() { return {}; }

} // namespace norv
