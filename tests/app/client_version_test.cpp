#include "app/client_version.h"

#include <gtest/gtest.h>

namespace jiema {
namespace {

// The version check looks for this text in the service's reply: it is the version the service accepts,
// and it is not found in the replies naming the versions it refuses.
TEST(ClientVersion, IsTheAcceptedVersionText) {
  EXPECT_EQ(kClientVersion, "1.3");
  for (const std::string_view refused : {"1.4", "2.0", "1.2", "0.3"}) {
    EXPECT_EQ(refused.find(kClientVersion), std::string_view::npos) << refused;
  }
  EXPECT_EQ(ProgramName(), "jiema");
}

}  // namespace
}  // namespace jiema
