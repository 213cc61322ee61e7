#include "client/web/PageOrigin.h"

#include <algorithm>

#include "client/web/PageFiles.h"

namespace qor::client {

std::string PageOriginPrefix() { return "https://" + std::string(kPageHost) + "/"; }

std::string PagePrefix(std::string_view page) { return PageOriginPrefix() + std::string(page) + "/"; }

std::string PageUrl(std::string_view page, std::string_view path) { return PagePrefix(page) + std::string(path); }

bool IsUnderPageOrigin(std::string_view url) { return url.substr(0, PageOriginPrefix().size()) == PageOriginPrefix(); }

PageRequest ClassifyPageRequest(std::string_view url, std::string_view page) {
  PageRequest result;
  if (!IsUnderPageOrigin(url)) return result;
  result.kind = PageRequest::OtherPage;
  std::string_view rest = url.substr(PageOriginPrefix().size());
  // The page prefix holds the whole name, slashes and all: a name of n slashes takes n + 1 segments.
  size_t end = 0;
  for (size_t segments = std::count(page.begin(), page.end(), '/') + 1; segments > 0; --segments) {
    end = rest.find('/', end);
    if (end == std::string_view::npos) return result;
    ++end;
  }
  std::string_view name = rest.substr(0, end - 1);
  // The browser encodes spaces and non-ASCII characters of the name. The segments were counted before decoding,
  // so an encoded slash ("a%2Fb") does not stand for one of the name.
  if (name != page) {
    auto decoded = PercentDecode(name);
    if (!decoded || *decoded != page) return result;
  }
  std::string_view path = rest.substr(end);
  path = path.substr(0, path.find_first_of("?#"));
  result.kind = PageRequest::ThisPage;
  result.path = std::string(path);
  return result;
}

}  // namespace qor::client
