#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "fake_numbers.h"
#include "rental_fixture.h"

namespace jiema::testing {

// The rental workflows around fake number and catalogue endpoints, with one project chosen on each
// panel and the poll wait scaled down.
class PanelRunsTest : public ::testing::Test {
 protected:
  explicit PanelRunsTest(int timeScale = 300) : rig(numbers, catalogue, timeScale) {
    numbers.awaiter = &rig.awaiter;
    rig.catalogues.panelOne.Replace({{"P1", "C1"}}, {L("微信--1.5\r\n")}, 0);
    rig.catalogues.panelTwo.Replace({{"7"}}, {L("抖音--0.8\r\n")}, 0);
    rig.catalogues.countries.Replace({{L("美国"), "US"}}, {L("----随机国家----"), L("US----美国\r\n")}, 0);
  }

  NumberListModel& One() { return rig.models.one.list; }
  NumberListModel& Two() { return rig.models.two.list; }
  bool Until(const std::function<bool()>& condition) { return rig.awaiter.Until(condition); }
  bool AllEnded() { return rig.threads.WaitAllEnded(std::chrono::seconds(20)); }

  FakeNumbers numbers;
  FakeCatalogue catalogue;
  RentalRig rig;
};

class SlowPollTest : public PanelRunsTest {
 protected:
  SlowPollTest() : PanelRunsTest(30) {}  // 100 ms poll waits: tasks are found waiting
};

}  // namespace jiema::testing
