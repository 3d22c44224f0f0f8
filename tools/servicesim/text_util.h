// Form bodies, code-page conversion, money and hashing helpers of the simulated service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jiema::sim {

// application/x-www-form-urlencoded: "&" separates pairs, "+" is a space, %XX a byte. The decoded
// values are bytes; which charset they are in depends on the client routine that sent them.
class Form {
 public:
  explicit Form(std::string_view body);
  // The first value of `key`, empty when absent.
  std::string Get(std::string_view key) const;
  bool Has(std::string_view key) const;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};
std::string PercentDecode(std::string_view text, bool plusIsSpace);
// The value of one hex digit; -1 for any other character.
int HexValue(char c);

// CP936 <-> UTF-8 with iconv. ASCII passes unchanged; unconvertible input gives the input unchanged
// (a client that already sent UTF-8 is then still understood).
std::string Cp936ToUtf8(std::string_view bytes);
std::string Utf8ToCp936(std::string_view utf8);

// Money as integer cents. ParseMoney accepts "12", "12.5", "12.50"; false otherwise.
bool ParseMoney(std::string_view text, std::int64_t& cents);
std::string FormatMoney(std::int64_t cents);        // "12.50"
std::string FormatPriceNumber(std::int64_t cents);  // "12.5", "12", "0.85": a JSON number

// Deterministic 64-bit mixing (splitmix64) of a seed and a few integers.
std::uint64_t Mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0);
std::uint64_t HashText(std::string_view text);

std::string Trim(std::string_view text);
std::vector<std::string> Split(std::string_view text, char sep);
bool ParseInt(std::string_view text, std::int64_t& value);

}  // namespace jiema::sim
