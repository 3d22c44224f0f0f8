/*
 * Turns the text of a data file into a Catalog and looks up entries in it. ParseCatalog strips
 * comments, follows the [section] headers and hands the trimmed fields of each data line to
 * ParseLine, which checks them and appends one record to the matching list. The first bad line
 * stops the parse, and its reason gains the line number here and the path in LoadCatalogFile.
 * Checks are made line by line only, so a project may name a pool that is not in the file.
 */
#include "data_file.h"

#include <fstream>
#include <sstream>

#include "text_util.h"

namespace jiema::sim {
namespace {

// Accepts 0 to 1,000,000, which keeps the cast to int exact; on failure `out` is left as it was.
bool ToInt(const std::string& text, int& out) {
  std::int64_t v = 0;
  if (!ParseInt(text, v) || v < 0 || v > 1'000'000)
    return false;
  out = static_cast<int>(v);
  return true;
}

bool IsPanelOnePlatform(int id) {
  return id == 2 || id == 8 || id == 9 || id == 10;
}

// One data line of a section; false with a reason.
bool ParseLine(const std::string& section, const std::vector<std::string>& f, Catalog& c, std::string& why) {
  // A minimum, not an exact count: fields beyond those a section uses are ignored. It must run
  // before f is indexed.
  auto need = [&](std::size_t n) {
    if (f.size() < n)
      why = "expected " + std::to_string(n) + " fields";
    return f.size() >= n;
  };
  if (section == "accounts") {
    AccountSeed a;
    if (!need(4))
      return false;
    a.username = f[0], a.password = f[1], a.email = f[2];
    // The comma expression sets the reason and then returns false; the same form is used for the
    // other checks.
    if (!ParseMoney(f[3], a.balanceCents))
      return why = "bad balance", false;
    c.accounts.push_back(a);
  } else if (section == "cardkeys") {
    CardKeySeed k;
    if (!need(2))
      return false;
    k.key = f[0];
    if (!ParseMoney(f[1], k.amountCents))
      return why = "bad amount", false;
    c.cardKeys.push_back(k);
  } else if (section == "pools") {
    PoolSeed p;
    if (!need(7))
      return false;
    if (!ToInt(f[0], p.platformId) || !IsPanelOnePlatform(p.platformId))
      return why = "bad platform", false;
    p.countryId = f[1], p.countryName = f[2], p.city = f[3], p.prefix = f[4];
    if (!ToInt(f[5], p.localDigits) || !ToInt(f[6], p.count))
      return why = "bad number", false;
    c.pools.push_back(p);
  } else if (section == "countries") {
    CountrySeed k;
    if (!need(5))
      return false;
    k.code = f[0], k.dial = f[1], k.name = f[2];
    if (!ToInt(f[3], k.localDigits) || !ToInt(f[4], k.count))
      return why = "bad number", false;
    c.countries.push_back(k);
  } else if (section == "projects") {
    ProjectSeed p;
    if (!need(5))
      return false;
    // Projects may also belong to platform 3, which has no pools and takes its numbers from the
    // countries section.
    if (!ToInt(f[0], p.platformId) || (!IsPanelOnePlatform(p.platformId) && p.platformId != 3)) {
      return why = "bad platform", false;
    }
    p.projectId = f[1], p.name = f[2];
    // Platform 3 writes the project id unquoted in its list, so it must be a number.
    std::int64_t numeric = 0;
    if (p.projectId.empty() || (p.platformId == 3 && !ParseInt(p.projectId, numeric))) {
      return why = "bad project id", false;
    }
    if (!ParseMoney(f[3], p.priceCents))
      return why = "bad price", false;
    p.countryId = f[4];
    // The sixth field is optional. The default text puts the project's name in the brackets and
    // leaves "{code}" in place to be filled in later.
    p.smsTemplate = f.size() > 5 ? f[5] : "【" + p.name + "】您的验证码是{code}，请勿泄露。";
    c.projects.push_back(p);
  } else {
    return why = "line outside a known section", false;
  }
  return true;
}

}  // namespace

// Linear search in file order, so the first of two duplicate entries wins. The pointer refers into
// the vector and is valid only until the catalogue is changed or destroyed; the two lookups below
// work the same way.
const ProjectSeed* Catalog::FindProject(int platformId, std::string_view projectId) const {
  for (const auto& p : projects) {
    if (p.platformId == platformId && p.projectId == projectId)
      return &p;
  }
  return nullptr;
}

const PoolSeed* Catalog::FindPool(int platformId, std::string_view countryId) const {
  for (const auto& p : pools) {
    if (p.platformId == platformId && p.countryId == countryId)
      return &p;
  }
  return nullptr;
}

const CountrySeed* Catalog::FindCountry(std::string_view code) const {
  for (const auto& k : countries) {
    if (k.code == code)
      return &k;
  }
  return nullptr;
}

bool ParseCatalog(std::string_view text, Catalog& out, std::string& error) {
  Catalog c;
  std::string section;
  int lineNo = 0;
  for (const std::string& raw : Split(text, '\n')) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the file.
    ++lineNo;
    std::string line = raw;
    // A '#' starts a comment anywhere in the line, so no field, not even a password or an SMS
    // template, can contain one.
    if (const std::size_t hash = line.find('#'); hash != std::string::npos)
      line.erase(hash);
    line = Trim(line);
    if (line.empty())
      continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string::npos) {
        error = "line " + std::to_string(lineNo) + ": unclosed section";
        return false;
      }
      // The name is not checked here: an unknown section fails at its first data line, and passes
      // if it has none. Text after the bracket is dropped, so "[pools] x" opens "pools".
      section = line.substr(1, close - 1);
      continue;
    }
    std::vector<std::string> fields;
    for (const std::string& f : Split(line, '|'))
      fields.push_back(Trim(f));
    std::string why;
    if (!ParseLine(section, fields, c, why)) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
  }
  // Reached only when every line parsed; on failure the caller's catalogue keeps its former
  // contents.
  out = std::move(c);
  return true;
}

bool LoadCatalogFile(const std::string& path, Catalog& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseCatalog(text.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace jiema::sim
