#include "bench_service_data.h"

#include <unistd.h>

#include "data_file.h"
#include "net/http_object_fetch.h"
#include "service/account_replies.h"
#include "service/http_routines.h"

namespace jiema::bench {

std::string WithCountryStock(const std::string& data, int stock) {
  std::string out;
  std::string section;
  std::size_t from = 0;
  while (from < data.size()) {
    std::size_t end = data.find('\n', from);
    end = end == std::string::npos ? data.size() : end + 1;
    std::string line = data.substr(from, end - from);
    from = end;
    if (line.starts_with("[")) {
      section = line.substr(0, line.find(']') + 1);
    } else if (section == "[countries]" && !line.starts_with("#") && line.rfind('|') != std::string::npos) {
      line = line.substr(0, line.rfind('|')) + "| " + std::to_string(stock) + "\n";
    }
    out += line;
  }
  return out;
}

std::string PanelTwoDataFile(int numbers) {
  std::string data = WithCountryStock(std::string(sim::BuiltInDemoData()), numbers);
  const std::string demo = "demo | demo123 | demo@jiema.test | 100.00";
  const auto at = data.find(demo);
  if (at == std::string::npos) {
    return {};
  }
  data.replace(at, demo.size(), "demo | demo123 | demo@jiema.test | 100000.00");
  char path[] = "/tmp/rental_bench_dataXXXXXX";
  const int file = mkstemp(path);
  if (file < 0) {
    return {};
  }
  const bool written = write(file, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  close(file);
  if (!written) {
    unlink(path);
    return {};
  }
  return path;
}

std::string DemoToken(const std::string& base) {
  return ReadLoginReply(ReplyText(HttpObjectFetch(base + "/api/auth/login", kHttpPost,
                                                  "username=demo&password=demo123")))
      .token;
}

}  // namespace jiema::bench
