#pragma once

// One mechanism for every closed enumeration of the model: each case has a fixed raw string that is
// at once its stored form, its English title and its localization key.
//
// An enumeration joins by declaring its cases with the values 0, 1, 2, ... in table order and
// specialising RawEnumTraits with the raw strings in that same order. JSON code, pickers and menus
// then use rawValue / fromRawValue / allCases alike for all of them.

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace quillmar {

template <typename E>
struct RawEnumTraits; // static constexpr std::array<std::string_view, N> rawValues;

template <typename E>
concept RawEnum = std::is_enum_v<E> && requires {
    { RawEnumTraits<E>::rawValues.size() } -> std::convertible_to<std::size_t>;
};

template <RawEnum E>
constexpr std::size_t caseCount() {
    return RawEnumTraits<E>::rawValues.size();
}

// The raw string of a case; empty for a value outside the enumeration (only a cast can make one).
template <RawEnum E>
constexpr std::string_view rawValue(E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < caseCount<E>() ? RawEnumTraits<E>::rawValues[index] : std::string_view{};
}

// Exact match only: other capitals, surrounding spaces or retired names give none.
template <RawEnum E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < caseCount<E>(); ++i)
        if (RawEnumTraits<E>::rawValues[i] == raw)
            return static_cast<E>(i);
    return std::nullopt;
}

// Every case in declaration order, which is also the order menus, pickers and cycling walk.
template <RawEnum E>
constexpr std::array<E, caseCount<E>()> allCases() {
    std::array<E, caseCount<E>()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}

// The following case in declaration order, wrapping from the last to the first.
template <RawEnum E>
constexpr E nextCase(E value) {
    const auto index = static_cast<std::size_t>(value);
    return static_cast<E>(index + 1 < caseCount<E>() ? index + 1 : 0);
}

// The preceding case in declaration order, wrapping from the first to the last.
template <RawEnum E>
constexpr E previousCase(E value) {
    const auto index = static_cast<std::size_t>(value);
    return static_cast<E>(index > 0 && index < caseCount<E>() ? index - 1 : caseCount<E>() - 1);
}

} // namespace quillmar
