#pragma once
// The private origin under which the layer serves a resource's files to its page. Its host lies under the
// reserved top-level domain ".invalid", so a request that no handler answers never reaches a real host.

#include <string>
#include <string_view>

namespace qor::client {

inline constexpr std::string_view kPageHost = "pages.qor.invalid";

// "https://" + host + "/": the trailing slash keeps look-alike hosts out.
std::string PageOriginPrefix();
// The origin prefix, the page name and a slash, as the browser writes them: the name's bytes other than letters,
// digits, "-._~" and '/' percent-encoded, its "." and ".." segments resolved.
std::string PagePrefix(std::string_view page);
// The page's start URL: its prefix and the path, joined as they are.
std::string PageUrl(std::string_view page, std::string_view path);
bool IsUnderPageOrigin(std::string_view url);

struct PageRequest {
  enum Kind {
    Outside,    // not under the private origin: the framework loads it the ordinary way
    OtherPage,  // under the origin but not under this page's prefix
    ThisPage,
  } kind = Outside;
  std::string path;  // for ThisPage: the rest after the page prefix, cut at the first '?' or '#'
};

// Where a request URL of page `page` points.
PageRequest ClassifyPageRequest(std::string_view url, std::string_view page);

}  // namespace qor::client
