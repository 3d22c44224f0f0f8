#include "journal/history.h"

#include <algorithm>
#include <array>

namespace jiema::journal {
namespace {

enum Column : std::size_t {
  kTime,
  kAccount,
  kPanel,
  kProject,
  kPrice,
  kCountry,
  kPhone,
  kOrderId,
  kPolls,
  kCode,
  kSms,
  kState,
  kAfter,
  kColumnCount
};

// Spreadsheet programs take a cell that starts with one of these as a formula (TAB and CR because
// some of them drop leading blanks before looking); a leading apostrophe makes it plain text.
bool StartsLikeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Phones, order ids and codes are texts of digits: read as numbers, a spreadsheet drops leading zeros,
// rounds long ids to 15 digits and turns "1e5" or "3-4" into a number or a date. A value that begins
// like a number gets the same apostrophe, the one mark all of them keep as text without a formula
// ("=\"…\"" would itself be a formula).
bool StartsLikeANumber(std::string_view text) {
  return !text.empty() && std::string_view("0123456789.(").find(text.front()) != std::string_view::npos;
}

bool IsIdentifierColumn(std::size_t column) {
  return column == kPhone || column == kOrderId || column == kCode;
}

std::string CsvField(std::string_view text, bool identifier) {
  std::string field;
  if (StartsLikeAFormula(text) || (identifier && StartsLikeANumber(text))) {
    field += '\'';
  }
  field += text;
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    return field;
  }
  std::string quoted(1, '"');
  for (char c : field) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string StateText(const RentalRow& row) {
  const std::string_view state = row.state;
  if (state == state::kLive) {
    return "租用中";
  }
  if (state == state::kMessage) {
    return "已收到";
  }
  if (state == state::kLeft) {
    return "未释放";
  }
  if (state == state::kRequested) {
    return "租用请求无回复";  // the service may have rented a number the client never learnt of
  }
  // Refused: the service did not give the number back (a release sent under another channel, for one);
  // it may well be rented still.
  if ((state == state::kTimedOut || state == state::kReleased) && row.releaseOutcome == "refused") {
    return "未释放";
  }
  if (state == state::kTimedOut) {
    return row.returned ? "已超时释放" : "已超时释放（无回复）";
  }
  if (state == state::kBlacklisted) {
    return row.returned ? "拉黑成功" : "拉黑无回复";
  }
  if (state == state::kRecovered) {
    return "启动时释放";
  }
  if (state == state::kReleased) {
    return row.returned ? "释放成功" : "释放无回复";
  }
  return std::string(state);
}

std::string AfterText(const RentalRow& row) {
  if (row.returnKind == "blacklist") {
    return row.returned ? "已拉黑" : "拉黑无回复";
  }
  if (row.returnKind != "release") {
    return {};
  }
  if (row.releaseOutcome == "refused") {
    return "释放被拒";
  }
  return row.returned || row.releaseOutcome == "released" ? "已释放" : "释放无回复";
}

const std::vector<std::string_view>& HistoryColumns() {
  static const std::vector<std::string_view> columns{"时间",     "账号",   "面板",   "项目", "价格",
                                                     "国家",     "手机号", "订单号", "次数", "验证码",
                                                     "短信内容", "状态",   "后续"};
  return columns;
}

std::string HistoryCell(const RentalRow& row, std::size_t column) {
  switch (column) {
    case kTime:
      return row.rentedAt;
    case kAccount:
      return row.account;
    case kPanel:
      return row.panel == 2 ? "短信接收二" : "短信接收一";
    case kProject:
      return row.projectName.empty() ? row.projectId : row.projectName;
    case kPrice:
      return row.price;
    case kCountry:
      return row.country;
    case kPhone:
      return row.phone;
    case kOrderId:
      return row.orderId;
    case kPolls:
      return std::to_string(row.polls);
    case kCode:
      return row.code;
    case kSms:
      return row.sms;
    case kState:
      return StateText(row);
    case kAfter:
      return AfterText(row);
    default:
      return {};
  }
}

std::string HistoryCsv(const std::vector<RentalRow>& rows) {
  std::string csv = "\xEF\xBB\xBF";
  const std::vector<std::string_view>& columns = HistoryColumns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    csv += c == 0 ? "" : ",";
    csv += CsvField(columns[c], false);
  }
  csv += "\r\n";
  for (const RentalRow& row : rows) {
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      csv += c == 0 ? "" : ",";
      csv += CsvField(HistoryCell(row, c), IsIdentifierColumn(c));
    }
    csv += "\r\n";
  }
  return csv;
}

// Searches for the exact marker instead of parsing JSON: {"message":"ok"} gives ok, while a reply
// without the marker, or with a space after the colon, comes back whole.
std::string ReplyMessage(std::string_view reply) {
  constexpr std::string_view kMarker = "\"message\":\"";
  const std::size_t at = reply.find(kMarker);
  if (at == std::string_view::npos) {
    return std::string(reply);
  }
  const std::size_t from = at + kMarker.size();
  // Without a closing quote find gives npos, and substr cuts the oversized length to the end of
  // the reply.
  return std::string(reply.substr(from, reply.find('"', from) - from));
}

std::string RecoveryMessage(const std::vector<RecoveredNumber>& numbers) {
  std::string text;
  // Two passes put the numbers left by an unclean end first. A group without entries adds nothing,
  // so an empty list gives an empty text.
  for (const bool afterCleanExit : {false, true}) {
    const auto count = std::count_if(
        numbers.begin(), numbers.end(),
        [afterCleanExit](const RecoveredNumber& n) { return n.afterCleanExit == afterCleanExit; });
    if (count == 0) {
      continue;
    }
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about literal + temporary.
    text += text.empty() ? "" : "\n\n";
    text += afterCleanExit ? "上次运行退出时释放无回复的 " : "上次运行未正常结束，它留下的 ";
    text += std::to_string(count);
    text += afterCleanExit ? " 个号码已再次释放：" : " 个号码已释放：";
    for (const RecoveredNumber& number : numbers) {
      if (number.afterCleanExit != afterCleanExit) {
        continue;
      }
      text += "\n";
      text += number.phone;
      text += "（";
      text += number.projectName.empty() ? "-" : number.projectName;
      text += "）：";
      text += number.reply.empty() ? std::string("无回复，下次启动时再释放") : ReplyMessage(number.reply);
    }
  }
  return text;
}

bool IsDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return false;
  }
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  // The digit check above keeps stoi from throwing.
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = std::stoi(std::string(text.substr(5, 2)));
  const int day = std::stoi(std::string(text.substr(8, 2)));
  static constexpr std::array<int, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month test runs first and keeps the table index within 0 to 11. The table gives February
  // 29 days, replaced by 28 outside leap years: 1900-02-29 fails, 2000-02-29 passes.
  return month >= 1 && month <= 12 && day >= 1 &&
         day <= (month == 2 && !leap ? 28 : kDays[static_cast<std::size_t>(month - 1)]);
}

}  // namespace jiema::journal
