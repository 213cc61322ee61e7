#include "client/web/PageOrigin.h"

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
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return result;
  std::string_view segment = rest.substr(0, slash);
  // The browser encodes spaces and non-ASCII characters of the name; "a%2Fb" is no page name.
  if (segment != page) {
    auto decoded = PercentDecode(segment);
    if (!decoded || *decoded != page || decoded->find('/') != std::string::npos) return result;
  }
  std::string_view path = rest.substr(slash + 1);
  path = path.substr(0, path.find_first_of("?#"));
  result.kind = PageRequest::ThisPage;
  result.path = std::string(path);
  return result;
}

}  // namespace qor::client
