// The rules of the model-based run on evidence made by hand: each broken one is found, and a sound
// episode passes.
#include <gtest/gtest.h>

#include "model_check.h"

namespace jiema::chaos {
namespace {

// An `ended` of -1 marks an order still open. OrderAt matches a request to an order when its time
// lies from rentedMs, 100 here, up to and including endedMs, or is anything later while the order
// is open.
sim::OrderRecord Order(std::int64_t id, const std::string& phone, sim::OrderState state, std::int64_t ended) {
  sim::OrderRecord order;
  order.orderId = id;
  order.phone = phone;
  order.platformId = 10;
  order.projectId = std::string(1, '1');  // not from a literal: GCC 12 -O3 warns of a false overlap
  order.state = state;
  order.rentedMs = 100;
  order.endedMs = ended;
  return order;
}

// The time follows from the sequence number: seq 1 is 110 and seq 3 is 130, so requests numbered
// from 1 come after the rental at 100. An empty `phone` leaves a body without a number, as a rent
// request has.
sim::LoggedRequest Request(std::uint64_t seq, const char* target, const std::string& token,
                           const std::string& phone) {
  sim::LoggedRequest request;
  request.seq = seq;
  request.timeMs = static_cast<std::int64_t>(100 + seq * 10);
  request.target = target;
  request.headers = {{"Authorization", "Bearer " + token}};
  request.body = "platform_id=10&project_id=1&phone=" + phone;
  return request;
}

journal::RentalRow Row(const std::string& orderId, const std::string& phone, const char* state) {
  journal::RentalRow row;
  row.orderId = orderId;
  row.phone = phone;
  row.state = state;
  return row;
}

// One number rented by client A, polled, then released by A at seq 3 (time 130).
EpisodeEvidence Sound() {
  EpisodeEvidence e;
  // Both clients end at 10, beyond the last request at 3, so a cancel by B at seq 3 would count as
  // made while A still ran.
  e.lives = {{"A", "client 1", 10, true}, {"B", "jiema-cli", 10, true}};
  e.log = {Request(1, "/api/get/phone", "A", ""), Request(2, "/api/get/message", "A", "85200000001"),
           Request(3, "/api/cancel/phone", "A", "85200000001")};
  // The order ends at 130, the very time of the cancel at seq 3. OrderAt includes that moment, so
  // the cancel still finds its order; with an earlier end the release would belong to no order.
  e.ledgerListed = {Order(1, "85200000001", sim::OrderState::kReleased, 130)};
  // This is a copy: a case that changes ledgerListed must copy it again when the later ledger is
  // to show the same state.
  e.ledgerReleased = e.ledgerListed;
  e.history = {Row("1", "85200000001", "released")};
  return e;
}

TEST(ModelCheckTest, EachBrokenRuleIsFoundAndASoundEpisodePasses) {
  const struct {
    const char* name;
    void (*change)(EpisodeEvidence&);
    const char* found;  // part of the one problem expected; nullptr: none
  } cases[] = {
      {"sound", [](EpisodeEvidence&) {}, nullptr},
      {"rented, not listed",
       [](EpisodeEvidence& e) {
         e.ledgerListed[0] = Order(1, "85200000001", sim::OrderState::kRented, -1);
         e.log.pop_back();
         // "left" agrees with a rented order. Keeping "released" would add a second problem, and
         // the test expects exactly one.
         e.history[0].state = "left";
         e.ledgerReleased = e.ledgerListed;
       },
       "does not list it"},
      {"a rent request without reply stands for an unknown number",
       [](EpisodeEvidence& e) {
         e.ledgerListed[0] = Order(1, "85200000001", sim::OrderState::kRented, -1);
         e.log = {Request(1, "/api/get/phone", "A", "")};
         e.listed = {{"", "", "requested", 10, "1"}};
         e.history = {};
       },
       nullptr},
      {"a rent request of another project stands for nothing",
       [](EpisodeEvidence& e) {
         e.ledgerListed[0] = Order(1, "85200000001", sim::OrderState::kRented, -1);
         e.log = {Request(1, "/api/get/phone", "A", "")};
         e.listed = {{"", "", "requested", 10, "2"}};
         e.history = {};
       },
       "does not list it"},
      {"listed, but the release left it rented",
       [](EpisodeEvidence& e) {
         e.ledgerListed[0] = Order(1, "85200000001", sim::OrderState::kRented, -1);
         e.log.pop_back();
         e.listed = {{"85200000001", "1", "left", 10, "1"}};
         e.ledgerReleased = e.ledgerListed;
         e.history[0].state = "left";
       },
       "left it rented"},
      {"released by another client while the poller ran",
       [](EpisodeEvidence& e) { e.log.back() = Request(3, "/api/cancel/phone", "B", "85200000001"); },
       "by another client while client 1"},
      {"released by another client after the poller ended",
       [](EpisodeEvidence& e) {
         e.log.back() = Request(3, "/api/cancel/phone", "B", "85200000001");
         // The check is strict: the cancel at seq 3 is not before an end at 3, so it no longer
         // counts as made during A's life.
         e.lives[0].endSeq = 3;
       },
       nullptr},
      {"the history says delivered, the service released",
       [](EpisodeEvidence& e) { e.history[0].state = "message"; }, "the history says \"message\""},
      {"the history says released, the service delivered",
       [](EpisodeEvidence& e) { e.ledgerReleased[0].state = sim::OrderState::kDelivered; },
       "the history says \"released\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeEvidence evidence = Sound();
    c.change(evidence);
    const auto problems = CheckEpisode(evidence);
    if (c.found == nullptr) {
      // The streamed message is evaluated only when the expectation fails, so front() is not
      // called on an empty vector.
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      // A wrong count leaves the whole test here, which keeps front() below from an empty vector
      // but also skips the remaining cases.
      ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems.front());
      EXPECT_NE(problems.front().find(c.found), std::string::npos) << problems.front();
    }
  }
}

}  // namespace
}  // namespace jiema::chaos
