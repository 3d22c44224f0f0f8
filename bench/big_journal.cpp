#include "big_journal.h"

#include <cstdlib>

#include "journal/journal_session.h"
#include "journal/journal_store.h"

namespace jiema::bench {

BigJournal::BigJournal(int rentals) {
  char folder[] = "/tmp/journal_benchXXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::abort();
  }
  folder_ = folder;
  journal::JournalStore store;
  if (!store.Open(File())) {
    std::abort();
  }
  store.Begin();
  const auto run = store.BeginRun("demo@jiema.test", 0);
  for (int i = 0; i < rentals; ++i) {
    RentRecord record;
    record.panel = i % 3 == 0 ? 2 : 1;
    record.platformId = record.panel == 2 ? 3 : 10;
    record.projectId = std::to_string(1000 + i % 50);
    record.projectName = i % 2 == 0 ? "微信" : "支付宝";
    record.price = "1.5";
    record.country = record.panel == 2 ? "GB" : "hk";
    record.phone = (record.panel == 2 ? "+4477" : "852") + std::to_string(60000000 + i * 7);
    record.orderId = std::to_string(100000 + i);
    store.AddRental(run, "demo@jiema.test", record);
    if (i % 4 != 0) {
      const std::string code = std::to_string(100000 + i % 900000);
      store.MessageArrived("demo@jiema.test", record.phone, record.orderId, code,
                           "【微信】您的验证码是" + code + "，5分钟内有效，请勿泄露。");
    }
  }
  store.EndRun(run);
  store.Commit();
}

BigJournal::~BigJournal() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string BigJournal::File() const {
  const std::u8string utf8 = (folder_ / journal::JournalFileName()).u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace jiema::bench
