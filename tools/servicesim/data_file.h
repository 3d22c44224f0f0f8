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
  std::int64_t balanceCents = 0;
};

struct CardKeySeed {
  std::string key;
  std::int64_t amountCents = 0;
};

// A pool of numbers of one panel-one platform in one country.
struct PoolSeed {
  int platformId = 0;
  std::string countryId, countryName, city, prefix;
  int localDigits = 8;
  int count = 0;
};

// A country of platform 3; its numbers are "+" dial code and local digits.
struct CountrySeed {
  std::string code, dial, name;
  int localDigits = 10;
  int count = 0;
};

struct ProjectSeed {
  int platformId = 0;
  std::string projectId, name;
  std::int64_t priceCents = 0;
  std::string countryId;    // platforms 2, 8, 9, 10: the pool the project rents from
  std::string smsTemplate;  // "{code}" stands for the code
};

struct Catalog {
  std::vector<AccountSeed> accounts;
  std::vector<CardKeySeed> cardKeys;
  std::vector<PoolSeed> pools;
  std::vector<CountrySeed> countries;
  std::vector<ProjectSeed> projects;

  const ProjectSeed* FindProject(int platformId, std::string_view projectId) const;
  const PoolSeed* FindPool(int platformId, std::string_view countryId) const;
  const CountrySeed* FindCountry(std::string_view code) const;
};

// Parses the text of a data file. False with `error` ("line N: ...") on a malformed line.
bool ParseCatalog(std::string_view text, Catalog& out, std::string& error);
bool LoadCatalogFile(const std::string& path, Catalog& out, std::string& error);
// The built-in demo data (data/demo.txt at build time).
std::string_view BuiltInDemoData();

}  // namespace jiema::sim
