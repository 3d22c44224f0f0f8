/*
 * Parses one JSON text into a tree of Json values by recursive descent. ParseValue and ParseString
 * share the position `at`, and each moves it past what it has read, so the caller goes on from
 * there. Parse starts them at 0 and accepts the text only when nothing but white space is left.
 * Reading the tree needs no checks in between, since looking up a missing member gives a null
 * value with empty fields.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace jiema::testing {

// Just enough JSON to read what jiema-cli prints: objects, arrays, strings (with the escapes it
// writes), integers, true, false and null. Strict: anything else fails the parse.
struct Json {
  // Tells which field carries the value; the others keep their defaults, so `text` of a number is
  // empty and `number` of a string is 0.
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  long long number = 0;
  std::string text;
  std::vector<Json> items;
  // An object's members: names[i] names items[i] (a vector of pairs would need Json complete here).
  std::vector<std::string> names;

  // The member `key`; a null value when it is missing.
  const Json& operator[](std::string_view key) const {
    // Static, so the returned reference stays valid after the call and lookups can be chained.
    // Arrays and plain values have no names and end up here for any key.
    static const Json kMissing;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == key) {
        // The first member wins when a key occurs twice.
        return items[i];
      }
    }
    return kMissing;
  }
  // Tells a member that is null from one that is missing, which operator[] cannot.
  bool Has(std::string_view key) const {
    for (const auto& name : names) {
      if (name == key) {
        return true;
      }
    }
    return false;
  }

  static std::optional<Json> Parse(std::string_view text) {
    std::size_t at = 0;
    Json value;
    if (!ParseValue(text, at, value)) {
      return std::nullopt;
    }
    SkipSpace(text, at);
    // Rejects anything after the value, such as a second object on the same line.
    if (at != text.size()) {
      return std::nullopt;
    }
    return value;
  }

 private:
  static void SkipSpace(std::string_view text, std::size_t& at) {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) {
      ++at;
    }
  }

  // Expects `at` on the opening quote and leaves it behind the closing one.
  static bool ParseString(std::string_view text, std::size_t& at, std::string& out) {
    if (at >= text.size() || text[at] != '"') {
      return false;
    }
    ++at;
    while (at < text.size() && text[at] != '"') {
      char c = text[at++];
      if (c == '\\') {
        if (at >= text.size()) {
          return false;
        }
        const char e = text[at++];
        switch (e) {
          case 'n':
            c = '\n';
            break;
          case 'r':
            c = '\r';
            break;
          case 't':
            c = '\t';
            break;
          case 'u': {
            if (at + 4 > text.size()) {
              return false;
            }
            const unsigned code =
                static_cast<unsigned>(std::stoul(std::string(text.substr(at, 4)), nullptr, 16));
            at += 4;
            if (code >= 0x80) {
              return false;  // the program writes only control characters this way
            }
            c = static_cast<char>(code);
            break;
          }
          default:
            // Covers the escaped quote and backslash, which stand for themselves.
            c = e;
        }
      }
      out.push_back(c);
    }
    // The loop ran off the end without meeting a closing quote.
    if (at >= text.size()) {
      return false;
    }
    ++at;
    return true;
  }

  static bool ParseValue(std::string_view text, std::size_t& at, Json& value) {
    SkipSpace(text, at);
    if (at >= text.size()) {
      return false;
    }
    const char c = text[at];
    if (c == '"') {
      value.kind = Kind::kString;
      return ParseString(text, at, value.text);
    }
    if (c == '{' || c == '[') {
      const bool object = c == '{';
      value.kind = object ? Kind::kObject : Kind::kArray;
      ++at;
      SkipSpace(text, at);
      // An empty container is settled before the loop, because the loop demands a value each time
      // round. That is also why "[]" parses and "[1,]" fails.
      if (at < text.size() && text[at] == (object ? '}' : ']')) {
        ++at;
        return true;
      }
      for (;;) {
        Json item;
        std::string name;
        if (object) {
          SkipSpace(text, at);
          if (!ParseString(text, at, name)) {
            return false;
          }
          SkipSpace(text, at);
          if (at >= text.size() || text[at++] != ':') {
            return false;
          }
        }
        if (!ParseValue(text, at, item)) {
          return false;
        }
        // Name and item are added together, which keeps names[i] and items[i] in step; an array
        // leaves `names` empty.
        if (object) {
          value.names.push_back(std::move(name));
        }
        value.items.push_back(std::move(item));
        SkipSpace(text, at);
        if (at >= text.size()) {
          return false;
        }
        const char next = text[at++];
        if (next == (object ? '}' : ']')) {
          return true;
        }
        if (next != ',') {
          return false;
        }
      }
    }
    for (const auto& [word, kind, flag] :
         {std::tuple{"true", Kind::kBool, true}, std::tuple{"false", Kind::kBool, false},
          std::tuple{"null", Kind::kNull, false}}) {
      // Compares just the word's length, so in "truex" the "x" is left for the caller, which
      // rejects it.
      if (text.substr(at, std::string_view(word).size()) == word) {
        at += std::string_view(word).size();
        value.kind = kind;
        value.boolean = flag;
        return true;
      }
    }
    std::size_t end = at;
    if (end < text.size() && text[end] == '-') {
      ++end;
    }
    // Reads whole numbers only: "1.5" stops after the 1, and the rest then fails in the caller.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
      ++end;
    }
    // Nothing was consumed, so the text holds no value at this position.
    if (end == at) {
      return false;
    }
    value.kind = Kind::kNumber;
    value.number = std::stoll(std::string(text.substr(at, end - at)));
    at = end;
    return true;
  }
};

}  // namespace jiema::testing
