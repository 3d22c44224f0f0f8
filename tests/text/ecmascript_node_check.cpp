// Checks the script-free UnescapeUnicode against node on generated inputs (a development check run
// by CTest where node is installed). Usage: ecmascript_node_check <script.js> [cases]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "text/cp936.h"
#include "text/ecmascript_string.h"
#include "text/reply_text.h"
#include "text/text_search.h"

namespace {

using jiema::Cp936ToUtf16;
using jiema::Utf16ToCp936;

// Pieces the generator strings together: escapes of every kind, their malformed variants, line
// terminators, placeholders, and characters from outside ASCII.
const std::vector<std::u16string> kLiteralPieces = {u"a",
                                                    u"Z",
                                                    u"0",
                                                    u"1",
                                                    u"3",
                                                    u"4",
                                                    u"7",
                                                    u"8",
                                                    u"9",
                                                    u"f",
                                                    u"F",
                                                    u"u",
                                                    u"x",
                                                    u"{",
                                                    u"}",
                                                    u" ",
                                                    u"\"",
                                                    u"/",
                                                    u"\\",
                                                    u"\\",
                                                    u"\\",
                                                    u"%",
                                                    u"%",
                                                    u"%u",
                                                    u"\\u",
                                                    u"\\x",
                                                    u"\\0",
                                                    u"\\1",
                                                    u"\\4",
                                                    u"\\8",
                                                    u"\\v",
                                                    u"\\b",
                                                    u"\\'",
                                                    u"\\\"",
                                                    u"\\\\",
                                                    u"\\/",
                                                    u"\\n",
                                                    u"\\r",
                                                    u"\\t",
                                                    u"\\f",
                                                    u"\\u{",
                                                    u"\r",
                                                    u"\n",
                                                    u"\r\n",
                                                    u"\u2028",
                                                    u"\u2029",
                                                    std::u16string(1, u'\0'),
                                                    u"\u4E2D",
                                                    u"\u2019",
                                                    u"\xD800",
                                                    u"\xDC00",
                                                    u"\xFEFF",
                                                    u"12",
                                                    u"4e2d",
                                                    u"D83D",
                                                    u"dE00",
                                                    u"{$}",
                                                    u"10FFFF",
                                                    u"110000"};

// Reply-like pieces in code page 936 for the whole pipeline (apostrophes and CR LF included now).
const std::vector<std::string> kReplyPieces = {
    "a",   "0",        "3",        "7",        "8",    "f",    "u",    "x",   "{",   "}",   " ",    "\"",
    "/",   ":",        ",",        "\\",       "\\",   "%",    "%",    "%u",  "\\u", "\\x", "\\0",  "\\1",
    "\\8", "\\v",      "\\'",      "\\\"",     "\\\\", "\\/",  "\\n",  "\\r", "\r",  "\n",  "\r\n", "'",
    "{$}", "\xD6\xD0", "\xA1\xAF", "\xB5\xC7", "4e2d", "767b", "2019", "20",  "5c",  "27",  "E4"};

// Writes units as lowercase hex without padding, separated by commas: U+4E2D followed by "a" gives
// "4e2d,61", and an empty text gives an empty string. NULs, line breaks and lone surrogates can
// thus travel through a line-based text file. The literal check compares this form as text, so the
// script has to print exactly the same one.
std::string Hex(std::u16string_view units) {
  std::ostringstream out;
  for (std::size_t i = 0; i < units.size(); ++i)
    out << (i ? "," : "") << std::hex << static_cast<unsigned>(units[i]);
  return out.str();
}

// Reverses Hex: "4e2d,61" becomes two units. An empty string gives an empty text, because the
// first getline already fails.
std::u16string FromHex(const std::string& hex) {
  std::u16string out;
  std::istringstream in(hex);
  std::string unit;
  // std::stoul throws on a piece that does not start with a number, so a malformed result line
  // ends the run instead of counting as a difference.
  while (std::getline(in, unit, ','))
    out += static_cast<char16_t>(std::stoul(unit, nullptr, 16));
  return out;
}

template <class Piece>
Piece Generate(std::mt19937& random, const std::vector<Piece>& pieces) {
  Piece out;
  const int count = std::uniform_int_distribution<int>(0, 10)(random);
  for (int k = 0; k < count; ++k)
    out += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
  return out;
}

}  // namespace

// Exit code 2 means the script path is missing, 1 that node failed or some result differs, and 0
// that all results agree.
int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  const int cases = argc > 2 ? std::atoi(argv[2]) : 20000;
  // The fixed seed makes a run repeatable with the same standard library. The distributions may
  // draw differently in another library, so a failing case is identified by its printed input and
  // not by its index. Both generators share this engine, so changing either piece list shifts the
  // cases after it.
  std::mt19937 random(20240601);
  // Case i is kept here in memory and sits at the same place in the input file, which is how
  // results are matched up again.
  std::vector<std::u16string> literals;
  std::vector<std::string> replies;
  const auto dir = std::filesystem::temp_directory_path();
  // A random tag keeps runs that overlap from writing to each other's files.
  const std::string tag = std::to_string(std::random_device()());
  const auto input = dir / ("jiema_node_cases_" + tag + ".txt");
  const auto output = dir / ("jiema_node_results_" + tag + ".txt");
  {
    // The surrounding block closes the file, and so flushes it, before node reads it.
    std::ofstream file(input);
    for (int i = 0; i < cases; ++i) {
      std::u16string body = Generate(random, kLiteralPieces);
      // An apostrophe would end the literal; the prepared text never holds one.
      for (auto& c : body)
        c = c == u'\'' ? u'q' : c;
      literals.push_back(body);
      // Every case writes two lines, "L" for a literal body and "P" for a reply. The result loop
      // reads two lines per case in this same order, so the script must answer each line with
      // exactly one.
      file << "L " << Hex(body) << "\n";
      replies.push_back(Generate(random, kReplyPieces));
      // The script receives the reply as UTF-16 units, while UnescapeUnicode is later given the
      // original bytes.
      file << "P " << Hex(Cp936ToUtf16(replies.back())) << "\n";
    }
  }
  const std::string command =
      "node \"" + std::string(argv[1]) + "\" \"" + input.string() + "\" \"" + output.string() + "\"";
  // The early return leaves the input file in place, so the printed command can be run again on
  // it.
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "node failed: %s\n", command.c_str());
    return 1;
  }
  std::ifstream results(output);
  int failures = 0;
  std::string line;
  for (int i = 0; i < cases; ++i) {
    std::getline(results, line);
    std::u16string decoded;
    // The literal escapes are resolved first because they can produce input for the second step:
    // "\\x25" followed by "41" reaches EcmaUnescape as "%41". A body that is no valid literal must
    // be answered by the script with "ERR".
    const bool valid = jiema::DecodeSingleQuotedBody(literals[i], decoded);
    const std::string mine = valid ? Hex(jiema::EcmaUnescape(decoded)) : "ERR";
    // The counter rises only on a difference, thanks to the order of the two conditions, and keeps
    // rising after 20 while the printing stops. Reply cases share it, so 20 is the limit for both
    // kinds together.
    if (mine != line && failures++ < 20)
      std::fprintf(stderr, "literal %s: node %s, ours %s\n", Hex(literals[i]).c_str(), line.c_str(),
                   mine.c_str());

    std::getline(results, line);
    std::string expected;
    // The two-character prefix selects how the expected text is formed. After "S " the units are
    // the finished text and only need converting to code page 936.
    if (line.rfind("S ", 0) == 0) {
      expected = Utf16ToCp936(FromHex(line.substr(2)));
    } else {
      // For any other prefix the expected text is built here: the units are turned into bytes,
      // read through ReadBytesAsUnicode, and then have their placeholders restored.
      const std::string fallback = jiema::ReadBytesAsUnicode(Utf16ToCp936(FromHex(line.substr(2))));
      // The bytes A1 AF are the right single quotation mark, which becomes a plain apostrophe, and
      // "{$}" becomes CR LF. A fallback of "a{$}b" is therefore expected as "a", CR LF, "b".
      expected = jiema::ReplaceText(jiema::ReplaceText(fallback, "\xA1\xAF", "'"), "{$}", "\r\n");
    }
    // The comparison is made on code page 936 bytes, so characters without a mapping there compare
    // equal as their substitute.
    if (jiema::UnescapeUnicode(replies[i]) != expected && failures++ < 20) {
      std::fprintf(stderr, "reply %s: node %s\n", Hex(Cp936ToUtf16(replies[i])).c_str(), line.c_str());
    }
  }
  std::filesystem::remove(input);
  std::filesystem::remove(output);
  std::printf("%d literal and %d reply cases checked against node, %d differ\n", cases, cases, failures);
  return failures == 0 ? 0 : 1;
}
