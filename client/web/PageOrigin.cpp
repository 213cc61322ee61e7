#include "client/web/PageOrigin.h"

#include <vector>

#include "shared/UrlEscape.h"

namespace qor::client {

std::string PageOriginPrefix() { return "https://" + std::string(kPageHost) + "/"; }

// Every byte of the name but ASCII letters, digits and "-._~" is escaped, so that the browser keeps the name as it is
// here: a '?' or '#' would end its path, a '\' become a '/', a space or a '%' be escaped by the browser or not. What is
// left to the browser are the "." and ".." segments, which it resolves however they are written; they are resolved here
// the same way.
std::string PagePrefix(std::string_view page) {
  std::vector<std::string> segments;
  std::string segment;
  for (size_t at = 0;; ++at) {
    if (at == page.size() || page[at] == '/') {
      if (segment == "..") {
        if (!segments.empty()) segments.pop_back();
      } else if (segment != ".") {
        segments.push_back(UrlEscape(segment));
      }
      segment.clear();
      if (at == page.size()) break;
      continue;
    }
    segment.push_back(page[at]);
  }
  std::string prefix = PageOriginPrefix();
  for (auto& part : segments) prefix += part + "/";
  return prefix;
}

std::string PageUrl(std::string_view page, std::string_view path) { return PagePrefix(page) + std::string(path); }

bool IsUnderPageOrigin(std::string_view url) { return url.substr(0, PageOriginPrefix().size()) == PageOriginPrefix(); }

PageRequest ClassifyPageRequest(std::string_view url, std::string_view page) {
  PageRequest result;
  if (!IsUnderPageOrigin(url)) return result;
  result.kind = PageRequest::OtherPage;
  // The browser writes the page's URLs from its start URL, so its own prefix arrives as the layer wrote it.
  const std::string prefix = PagePrefix(page);
  if (url.substr(0, prefix.size()) != prefix) return result;
  std::string_view path = url.substr(prefix.size());
  path = path.substr(0, path.find_first_of("?#"));
  result.kind = PageRequest::ThisPage;
  result.path = std::string(path);
  return result;
}

}  // namespace qor::client
