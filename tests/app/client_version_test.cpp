#include "app/client_version.h"

#include <gtest/gtest.h>

namespace jiema {
namespace {

// The version check is a substring test, so the version text must not be a substring of a
// version that the service would refuse, like "1.4" or "2.0".
TEST(ClientVersion, IsTheAcceptedVersionText) {
  EXPECT_EQ(kClientVersion, "1.3");
  EXPECT_EQ(ProgramName(), "jiema");
}

}  // namespace
}  // namespace jiema
