#pragma once
// Seconds since 1970 written as UTC dates (proleptic Gregorian calendar).
#include <cstdint>
#include <optional>
#include <string>

namespace zf {

// "2023-11-14T22:13:20Z" for 1700000000; none for 0 (the client's "never").
// Years past 9999 are written with as many digits as they have.
std::optional<std::string> format_utc_timestamp(std::uint64_t seconds);

// "2023-11-14" for 1700000000; none for 0.
std::optional<std::string> format_utc_date(std::uint64_t seconds);

}  // namespace zf
