// The exported history opened by a real spreadsheet program: LibreOffice Calc converts the CSV file
// to its flat XML format, and every cell is read back with its type. Skipped when soffice is missing
// (./run test installs it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "journal/history.h"

namespace jiema::journal {
namespace {

namespace fs = std::filesystem;

struct Cell {
  std::string type;  // office:value-type
  bool formula = false;
  std::string text;  // the shown text, XML entities of the CSV's characters decoded
};

std::string Decoded(std::string text) {
  static const std::vector<std::pair<std::string, std::string>> kEntities{
      {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : kEntities) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// The rows of the first table of a flat XML spreadsheet (no repeated cells in these files).
std::vector<std::vector<Cell>> ReadRows(const std::string& xml) {
  std::vector<std::vector<Cell>> rows;
  static const std::regex kRow(R"(<table:table-row[^>]*>([\s\S]*?)</table:table-row>)");
  static const std::regex kCell(R"(<table:table-cell([^>]*?)(/>|>([\s\S]*?)</table:table-cell>))");
  static const std::regex kType(R"x(office:value-type="([a-z]+)")x");
  static const std::regex kTag(R"(<[^>]*>)");
  for (std::sregex_iterator row(xml.begin(), xml.end(), kRow), end; row != end; ++row) {
    std::vector<Cell> cells;
    const std::string inner = (*row)[1];
    for (std::sregex_iterator cell(inner.begin(), inner.end(), kCell); cell != end; ++cell) {
      const std::string attributes = (*cell)[1];
      Cell read;
      std::smatch type;
      if (std::regex_search(attributes, type, kType)) {
        read.type = type[1];
      }
      read.formula = attributes.find("table:formula") != std::string::npos;
      std::string text = std::regex_replace(std::string((*cell)[3]), kTag, "");
      text.erase(0, text.find_first_not_of(" \n"));
      text.erase(text.find_last_not_of(" \n") + 1);
      read.text = Decoded(text);
      cells.push_back(read);
    }
    rows.push_back(cells);
  }
  return rows;
}

class HistoryCsvInASpreadsheet : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "soffice (LibreOffice Calc) is not installed: the exported file is not opened";
    }
    folder_ = fs::temp_directory_path() / ("jiema-csv-test-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Writes the CSV and has Calc convert it as a user's import would: UTF-8, comma, quotes, and
  // the detection of special numbers (dates, scientific notation) switched on.
  std::vector<std::vector<Cell>> OpenInCalc(const std::string& csv) {
    std::ofstream(folder_ / "history.csv", std::ios::binary) << csv;
    const std::string command = "cd '" + folder_.string() + "' && soffice -env:UserInstallation=file://" +
                                folder_.string() +
                                "/profile --headless --infilter=CSV:44,34,76,1,,0,false,true" +
                                " --convert-to fods --outdir out history.csv >soffice.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(folder_ / "out" / "history.fods", std::ios::binary);
    std::stringstream xml;
    xml << in.rdbuf();
    return ReadRows(xml.str());
  }

 private:
  fs::path folder_;
};

TEST_F(HistoryCsvInASpreadsheet, FormulasStayTextAndIdsKeepEveryDigit) {
  struct Case {
    std::string phone, orderId, code, sms, price;
  };
  const std::vector<Case> cases{
      {"+447700900123", "12345678901234567890", "012345", "=1+1", "1.5"},
      {"008613800001", "3-4", "1e5", "=HYPERLINK(\"http://x\",\"点这里\")", "-1"},
      {"13800001", "0042", "0.50", "@SUM(1)", "2"},
      {"-13800001", "(12)", "abc123", "+cmd|' /C calc'!A0", "0.25"},
      {"13800002", "Z9", "7", "\tTAB =1", "3"},
      {"13800003", "Y8", "", "\r=1+2", "4"},
      {"13800004", "X7", "8", "您的验证码是 8，5分钟内有效", "5"},
  };
  std::vector<RentalRow> rows;
  for (const Case& c : cases) {
    RentalRow row;
    row.rentedAt = "2026-12-16 10:00:00";
    row.phone = c.phone;
    row.orderId = c.orderId;
    row.code = c.code;
    row.sms = c.sms;
    row.price = c.price;
    row.state = "message";
    rows.push_back(row);
  }
  const std::string csv = HistoryCsv(rows);
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  const std::vector<std::vector<Cell>> sheet = OpenInCalc(csv);
  ASSERT_EQ(sheet.size(), rows.size() + 1) << "rows read back";
  const std::vector<std::string_view>& columns = HistoryColumns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    ASSERT_LT(c, sheet[0].size());
    EXPECT_EQ(sheet[0][c].text, columns[c]) << "header cells in UTF-8";
  }
  const auto column = [&columns](std::string_view caption) {
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), caption) - columns.begin());
  };
  // What stays text keeps its characters; the apostrophe before the value is the mark that kept it.
  const auto expectText = [](const Cell& cell, const std::string& value, const std::string& what) {
    EXPECT_FALSE(cell.formula) << what << ": " << value;
    if (value.empty()) {
      return;
    }
    EXPECT_EQ(cell.type, "string") << what << ": " << value;
    const std::string shown = cell.text.starts_with('\'') ? cell.text.substr(1) : cell.text;
    // Tabs and line breaks are elements of their own in the sheet's XML, not compared here.
    const auto printable = [](std::string text) {
      std::erase_if(text, [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; });
      return text;
    };
    EXPECT_EQ(printable(shown), printable(value)) << what;
  };
  for (std::size_t r = 0; r < cases.size(); ++r) {
    const std::vector<Cell>& cells = sheet[r + 1];
    ASSERT_EQ(cells.size(), columns.size()) << "row " << r;
    for (const Cell& cell : cells) {
      EXPECT_FALSE(cell.formula) << "row " << r << ": " << cell.text;
    }
    expectText(cells[column("手机号")], cases[r].phone, "phone");
    expectText(cells[column("订单号")], cases[r].orderId, "order id");
    expectText(cells[column("验证码")], cases[r].code, "code");
    expectText(cells[column("短信内容")], cases[r].sms, "sms");
    // Prices stay numbers a sheet can add up, unless they start like a formula.
    const Cell& price = cells[column("价格")];
    if (cases[r].price.starts_with('-')) {
      expectText(price, cases[r].price, "price");
    } else {
      EXPECT_EQ(price.type, "float") << cases[r].price;
    }
  }
}

}  // namespace
}  // namespace jiema::journal
