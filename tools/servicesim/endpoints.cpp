// Dispatch, the bearer check and the account endpoints of the service API.
#include "endpoints.h"

#include <array>
#include <string_view>

#include "replies.h"
#include "text_util.h"

namespace jiema::sim {
namespace {

// One endpoint: its exact path, the single HTTP method it accepts and whether a bearer token is
// checked before dispatch. The views point at string literals, so they stay valid for the whole
// run.
struct Route {
  std::string_view path;
  std::string_view method;
  bool needsToken;
};

// A path added here also needs its own branch in HandleServiceRequest. The last return there takes
// whatever route is left over, so a new entry without a branch would run as /api/black/phone.
constexpr std::array<Route, 11> kRoutes{{
    {"/api/version/check", "GET", false},
    {"/api/auth/login", "POST", false},
    {"/api/auth/register", "POST", false},
    {"/api/users/info", "GET", true},
    {"/api/recharge", "POST", true},
    {"/api/project", "POST", true},
    {"/api/country", "POST", true},
    {"/api/get/phone", "POST", true},
    {"/api/get/message", "POST", true},
    {"/api/cancel/phone", "POST", true},
    {"/api/black/phone", "POST", true},
}};

// Compares the whole path, case included, so "/api/project/" with a trailing slash finds nothing.
// The result points into the static table; nullptr means no such endpoint.
const Route* FindRoute(std::string_view path) {
  for (const Route& r : kRoutes) {
    if (r.path == path)
      return &r;
  }
  return nullptr;
}

Reply Login(ServiceState& state, const std::string& body) {
  const Form form(body);  // UTF-8 values
  std::string token;
  AccountView view;
  switch (state.Login(form.Get("username"), form.Get("password"), token, view)) {
    case LoginResult::kOk:
      return {200, reply::LoginOk(token, view)};
    case LoginResult::kUnknownUser:
      return {200, reply::Message(400, "用户不存在")};
    case LoginResult::kWrongPassword:
      break;
  }
  return {200, reply::Message(400, "密码错误")};
}

// The values are converted before the state sees them, so a name is registered in UTF-8, the
// encoding in which Login later passes it.
Reply Register(ServiceState& state, const std::string& body) {
  const Form form(body);  // CP936 values
  const std::string user = Cp936ToUtf8(form.Get("username"));
  const std::string email = Cp936ToUtf8(form.Get("email"));
  switch (state.Register(user, Cp936ToUtf8(form.Get("password")), email)) {
    case RegisterResult::kOk:
      // An empty email is replaced by the user name in the reply only; state.Register has already
      // received the empty one.
      return {200, reply::RegisterOk(user, email.empty() ? user : email)};
    case RegisterResult::kTaken:
      return {200, reply::Message(400, "用户名已存在")};
    case RegisterResult::kEmptyName:
      return {200, reply::Message(400, "用户名不能为空")};
    case RegisterResult::kShortPassword:
      break;
  }
  return {200, reply::Message(400, "密码长度不能少于6位")};
}

// The account comes from the token check, not from the request, so a caller gets the account its
// token belongs to.
Reply Info(ServiceState& state, const std::string& user) {
  AccountView view;
  if (!state.Info(user, view))
    return {200, reply::Message(400, "用户不存在")};
  return {200, reply::InfoOk(view)};
}

// Both amounts are in cents and are read only after kOk.
Reply Recharge(ServiceState& state, const std::string& user, const std::string& body) {
  const Form form(body);  // CP936 values
  std::int64_t amount = 0, balance = 0;
  switch (state.Recharge(user, Cp936ToUtf8(form.Get("key")), amount, balance)) {
    case RechargeResult::kOk:
      return {200, reply::RechargeOk(amount, balance)};
    case RechargeResult::kEmptyKey:
      return {200, reply::Message(400, "请输入卡密")};
    case RechargeResult::kUsedKey:
      return {200, reply::Message(400, "卡密已被使用")};
    case RechargeResult::kUnknownKey:
      break;
  }
  return {200, reply::Message(400, "卡密不存在")};
}

}  // namespace

bool IsServicePath(const std::string& path) {
  return FindRoute(path) != nullptr;
}

// The checks run in a fixed order: unknown path 404, wrong method 405, bad token 401. These three
// set the HTTP status itself, while a refusal by an endpoint goes out as HTTP 200 with the code in
// the body.
Reply HandleServiceRequest(ServiceState& state, const RuntimeSettings& settings,
                           const ServiceRequest& request) {
  const Route* route = FindRoute(request.path);
  if (route == nullptr)
    return {404, reply::Message(404, "Not Found")};
  if (request.method != route->method)
    return {405, reply::Message(405, "Method Not Allowed")};
  // Stays empty on routes without a token; their handlers are not given it.
  std::string user;
  if (route->needsToken) {
    constexpr std::string_view kBearer = "Bearer ";
    const std::string& auth = request.authorization;
    // A header shorter than the prefix, or empty, compares unequal, and || then skips substr, so
    // substr never starts past the end. The match is case-sensitive: "bearer x" is refused.
    if (auth.compare(0, kBearer.size(), kBearer) != 0 ||
        !state.Authenticate(auth.substr(kBearer.size()), user)) {
      return {401, reply::Message(401, "登录已失效，请重新登录")};
    }
  }
  const std::string_view path = route->path;
  if (path == "/api/version/check")
    return {200, reply::Version(settings.version())};
  if (path == "/api/auth/login")
    return Login(state, request.body);
  if (path == "/api/auth/register")
    return Register(state, request.body);
  if (path == "/api/users/info")
    return Info(state, user);
  if (path == "/api/recharge")
    return Recharge(state, user, request.body);
  if (path == "/api/project")
    return HandleProject(state, request.body);
  if (path == "/api/country")
    return HandleCountry(state, request.body);
  if (path == "/api/get/phone")
    return HandleGetPhone(state, settings, user, request.body);
  if (path == "/api/get/message")
    return HandleGetMessage(state, user, request.body);
  if (path == "/api/cancel/phone")
    return HandleRelease(state, user, request.body, false);
  // Only /api/black/phone is left here. It shares its handler with /api/cancel/phone and differs
  // by the last argument.
  return HandleRelease(state, user, request.body, true);
}

}  // namespace jiema::sim
