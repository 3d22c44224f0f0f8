/*
 * Lets a test run a local simulator and talk to it over loopback, either through an HTTP client or
 * with raw bytes on a socket. SetUp fills the options and calls Restart, which replaces both the
 * simulator and the client, so option changes take effect only after another Restart. Form posts
 * feed the higher helpers: PostView decodes the reply's escapes, and Login then cuts the token out
 * of the decoded text, while Rent returns the body undecoded.
 */
#include "sim_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace jiema::sim::testing {
namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Three-byte form: U+20AC gives E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string ClientView(const std::string& reply) {
  // Anything from the first NUL on is dropped; with no NUL, find gives npos and the whole reply is
  // kept.
  const std::string text = reply.substr(0, reply.find('\0'));
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it stands.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char e = text[++i];
    // With fewer than four characters after the u, the escape falls to the else branch and yields
    // a plain "u". Non-hex digits make stoul throw.
    if (e == 'u' && i + 4 < text.size()) {
      char32_t cp = static_cast<char32_t>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
      i += 4;
      if (cp >= 0xD800 && cp < 0xDC00 && i + 6 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'u') {
        const auto low = static_cast<char32_t>(std::stoul(text.substr(i + 3, 4), nullptr, 16));
        // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
      AppendUtf8(out, cp);
    } else {
      // The two strings are parallel, so the index in one picks the character in the other. An
      // escaped character not listed, such as a quote or slash, stands for itself.
      const std::string from = "bfnrt", to = "\b\f\n\r\t";
      const std::size_t k = from.find(e);
      out += k == std::string::npos ? e : to[k];
    }
  }
  return out;
}

std::string Between(const std::string& text, const std::string& left, const std::string& right) {
  const std::size_t a = text.find(left);
  if (a == std::string::npos)
    return {};
  const std::size_t b = text.find(right, a + left.size());
  if (b == std::string::npos)
    return {};
  return text.substr(a + left.size(), b - a - left.size());
}

std::vector<std::string> BetweenAll(const std::string& text, const std::string& left,
                                    const std::string& right, const std::string& suffix) {
  std::vector<std::string> out;
  // The search resumes one character after the last start, not after the piece, so pieces may
  // overlap. A start without a closing marker ends the scan.
  for (std::size_t a = text.find(left); a != std::string::npos; a = text.find(left, a + 1)) {
    const std::size_t b = text.find(right, a + left.size());
    if (b == std::string::npos)
      break;
    // The piece keeps `left` at its front, unlike the result of Between.
    out.push_back(text.substr(a, b - a) + suffix);
  }
  return out;
}

std::string PercentEncode(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      // Three characters and the terminator fill the buffer exactly; a space becomes %20.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string RawExchange(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string out;
  // MSG_NOSIGNAL turns a closed peer into a send error instead of a SIGPIPE that would end the
  // test process.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buf[4096];
    // No timeout is set here, so the request must lead the server to close the connection, or this
    // loop keeps waiting.
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;)
      out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return out;
}

void SimTest::SetUp() {
  options_.control = true;
  options_.sms.kind = SmsSchedule::Kind::kOnCommand;
  options_.threads = 8;
  Restart();
}

void SimTest::Restart() {
  // The client goes first so that its keep-alive connection is closed before Stop.
  client_.reset();
  sim_.Stop();
  // A failed start returns here and leaves client_ null. The port is read only after a successful
  // start.
  ASSERT_TRUE(sim_.Start(options_)) << sim_.LastError();
  client_ = std::make_unique<httplib::Client>("127.0.0.1", sim_.Port());
  client_->set_read_timeout(10, 0);
}

httplib::Result SimTest::Get(const std::string& path, const std::string& token) {
  httplib::Headers headers;
  if (!token.empty())
    headers.emplace("Authorization", "Bearer " + token);
  return client_->Get(path.c_str(), headers);
}

httplib::Result SimTest::Post(const std::string& path, const std::string& body, const std::string& token) {
  httplib::Headers headers;
  if (!token.empty())
    headers.emplace("Authorization", "Bearer " + token);
  return client_->Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
}

std::string SimTest::PostView(const std::string& path, const std::string& body, const std::string& token) {
  auto res = Post(path, body, token);
  return res ? ClientView(res->body) : std::string();
}

std::string SimTest::Login(const std::string& user, const std::string& password) {
  // The values go into the form body unencoded, so a caller must pass reserved characters through
  // PercentEncode first. A reply without the marker gives an empty token.
  const std::string view = PostView("/api/auth/login", "username=" + user + "&password=" + password);
  return Between(view, "token\":\"", "\"");
}

std::string SimTest::Rent(const std::string& token, const std::string& body) {
  auto res = Post("/api/get/phone", body, token);
  return res ? res->body : std::string();
}

}  // namespace jiema::sim::testing
