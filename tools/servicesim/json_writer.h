// A small JSON writer that encodes the way the real service's server encoder does: compact, members in
// the order written, every non-ASCII character as \uXXXX (surrogate pairs above U+FFFF), "/" as "\/".
// The client never parses JSON; it searches the reply text for fixed markers, so byte-exact output
// matters more than generality here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jiema::sim {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view utf8);
  JsonWriter& Raw(std::string_view numberText);  // a number or literal, written as it stands
  JsonWriter& Int(std::int64_t value);
  JsonWriter& Null();
  JsonWriter& Bool(bool value);

  // Convenience: Key + value.
  JsonWriter& Member(std::string_view name, std::string_view utf8) { return Key(name).String(utf8); }
  JsonWriter& MemberInt(std::string_view name, std::int64_t value) { return Key(name).Int(value); }

  const std::string& Text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void BeforeValue();
  std::string out_;
  std::vector<bool> first_;  // per open container: no element written yet
  bool afterKey_ = false;
};

// The escaped form of a UTF-8 text, without the surrounding quotes. Bytes that are not valid UTF-8
// become \ufffd.
std::string JsonEscape(std::string_view utf8);

}  // namespace jiema::sim
