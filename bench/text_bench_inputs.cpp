/*
 * Builds the benchmark inputs by appending pieces until a size limit is reached, without
 * randomness, so each run measures the same bytes. The size is tested before a piece is added, so
 * a text ends slightly above its limit.
 */
#include "text_bench_inputs.h"

#include <string>

namespace jiema::bench {
namespace {

// \u escapes of common Chinese words ("获取成功", "微信", "香港", "登录成功").
const char* const kWords[] = {"\\u83b7\\u53d6\\u6210\\u529f", "\\u5fae\\u4fe1", "\\u9999\\u6e2f",
                              "\\u767b\\u5f55\\u6210\\u529f"};

}  // namespace

std::string EscapedReply2K() {
  std::string reply = R"({"code":0,"message":")" + std::string(kWords[0]) + R"(","data":[)";
  // Pairs each word with its neighbour, wrapping round: i = 3 joins kWords[3] and kWords[0].
  for (int i = 0; reply.size() < 2000; ++i) {
    reply += R"({"name":")" + std::string(kWords[i % 4]) + kWords[(i + 1) % 4] + R"("},)";
  }
  // Every item ends in a comma, so an empty object closes the list as valid JSON.
  reply += "{}]}";
  return reply;
}

std::string CatalogueReply1M() {
  std::string reply = R"({"code":0,"message":"ok","data":[)";
  for (int id = 1; reply.size() < (1u << 20); ++id) {
    reply += R"({"id":)" + std::to_string(id) + R"(,"name":")" + kWords[id % 4] + "-" + std::to_string(id) +
             R"(","price":"1.)" + std::to_string(id % 100) + R"(","icon":"https:\/\/cdn.example.com\/p\/)" +
             std::to_string(id) + R"(.png","country_code":"HK"},)";
  }
  reply += R"({"id":0,"name":"last","price":"0"}]})";
  return reply;
}

std::string MixedCp936Text1M() {
  // "获取成功 order 12345, 香港通道一" in code page 936.
  const std::string piece =
      "\xBB\xF1\xC8\xA1\xB3\xC9\xB9\xA6 order 12345, \xCF\xE3\xB8\xDB\xCD\xA8\xB5\xC0\xD2\xBB\r\n";
  // Whole pieces are appended, so no two-byte character is cut at the end.
  std::string text;
  while (text.size() < (1u << 20))
    text += piece;
  return text;
}

}  // namespace jiema::bench
