// The service's catalogue and starting accounts, read from a data file (see data/demo.txt for the
// format). The built-in demo data is data/demo.txt compiled into the library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jiema::sim {

struct AccountSeed {
  std::string username, password, email;
  std::int64_t balance_cents = 0;
};

struct CardKeySeed {
  std::string key;
  std::int64_t amount_cents = 0;
};

// A pool of numbers of one panel-one platform in one country.
struct PoolSeed {
  int platform_id = 0;
  std::string country_id, country_name, city, prefix;
  int local_digits = 8;
  int count = 0;
};

// A country of platform 3; its numbers are "+" dial code and local digits.
struct CountrySeed {
  std::string code, dial, name;
  int local_digits = 10;
  int count = 0;
};

struct ProjectSeed {
  int platform_id = 0;
  std::string project_id, name;
  std::int64_t price_cents = 0;
  std::string country_id;    // platforms 2, 8, 9, 10: the pool the project rents from
  std::string sms_template;  // "{code}" stands for the code
};

struct Catalog {
  std::vector<AccountSeed> accounts;
  std::vector<CardKeySeed> card_keys;
  std::vector<PoolSeed> pools;
  std::vector<CountrySeed> countries;
  std::vector<ProjectSeed> projects;

  const ProjectSeed* FindProject(int platform_id, std::string_view project_id) const;
  const PoolSeed* FindPool(int platform_id, std::string_view country_id) const;
  const CountrySeed* FindCountry(std::string_view code) const;
};

// Parses the text of a data file. False with `error` ("line N: ...") on a malformed line.
bool ParseCatalog(std::string_view text, Catalog& out, std::string& error);
bool LoadCatalogFile(const std::string& path, Catalog& out, std::string& error);
// The built-in demo data (data/demo.txt at build time).
std::string_view BuiltInDemoData();

}  // namespace jiema::sim
