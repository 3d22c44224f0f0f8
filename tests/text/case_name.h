#pragma once

#include <gtest/gtest.h>

#include <string>

namespace jiema {

// Names each case of a table-driven suite after the `name` field of its row.
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& row) const {
    return row.param.name;
  }
};

}  // namespace jiema
