#include "core/util/utc_time.hpp"

#include <cstring>

namespace zf {

std::optional<std::string> format_utc_timestamp(std::uint64_t seconds) {
  if (seconds == 0) return std::nullopt;
  const std::uint64_t days = seconds / 86400;
  const std::uint64_t second_of_day = seconds % 86400;
  // Civil date of a day number counted from 1970-01-01 (proleptic Gregorian),
  // in eras of 400 years; every quantity stays non-negative.
  const std::uint64_t shifted = days + 719468;
  const std::uint64_t era = shifted / 146097;
  const std::uint64_t day_of_era = shifted - era * 146097;
  const std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::uint64_t month_index = (5 * day_of_year + 2) / 153;
  const std::uint64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
  const std::uint64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
  const std::uint64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  // Written digit by digit: a library answer formats tens of thousands.
  char text[32];
  char* at = text;
  const auto put = [&at](std::uint64_t value, int digits) {
    char* const field_end = at + digits;
    for (char* digit = field_end; digit != at;) {
      *--digit = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    at = field_end;
  };
  if (year > 9999) {
    // Beyond four digits: no padding, as many digits as the year has.
    const std::string digits = std::to_string(year);
    std::memcpy(at, digits.data(), digits.size());
    at += digits.size();
  } else {
    put(year, 4);
  }
  *at++ = '-';
  put(month, 2);
  *at++ = '-';
  put(day, 2);
  *at++ = 'T';
  put(second_of_day / 3600, 2);
  *at++ = ':';
  put(second_of_day / 60 % 60, 2);
  *at++ = ':';
  put(second_of_day % 60, 2);
  *at++ = 'Z';
  return std::string(text, at);
}

std::optional<std::string> format_utc_date(std::uint64_t seconds) {
  auto text = format_utc_timestamp(seconds);
  if (text) text->resize(text->size() - 10);  // drops "Thh:mm:ssZ"
  return text;
}

}  // namespace zf
