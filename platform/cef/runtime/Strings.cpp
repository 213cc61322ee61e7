// The framework's string and the records that own strings.

#include <cstring>

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"
#include "shared/Utf.h"

namespace {

void FreeChars(char16_t* str) { delete[] str; }

void SetChars(cef_string_t* target, const char16_t* text, size_t length) {
  cef_string_clear(target);
  auto* copy = new char16_t[length + 1];
  if (length) std::memcpy(copy, text, length * sizeof(char16_t));
  copy[length] = 0;
  target->str = copy;
  target->length = length;
  target->dtor = FreeChars;
}

// Invalid sequences become U+FFFD, as the framework converts them.
std::u16string Utf8To16(const std::string& in) {
  std::u16string out;
  size_t i = 0;
  while (i < in.size()) {
    auto c = static_cast<unsigned char>(in[i]);
    uint32_t cp = 0;
    size_t extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, extra = 3;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= in.size() || (static_cast<unsigned char>(in[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

uint32_t NextCodePoint(const char16_t* s, size_t n, size_t& i) {
  uint32_t c = s[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
  }
  if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
  return c;
}

}  // namespace

void cef_string_clear(cef_string_t* str) {
  if (!str) return;
  if (str->str && str->dtor) str->dtor(str->str);
  str->str = nullptr;
  str->length = 0;
  str->dtor = nullptr;
}

CefString::CefString(const CefString& other) { FromString16(other.ToString16()); }
CefString::CefString(CefString&& other) noexcept : string_(other.string_), owner_(other.owner_) {
  other.string_ = nullptr;
  other.owner_ = false;
}
CefString::CefString(const std::string& utf8) { FromString16(FromUtf8(utf8)); }
CefString::CefString(const char* utf8) { FromString16(FromUtf8(utf8 ? utf8 : "")); }
CefString::CefString(const std::wstring& wide) { FromString16(FromWide(wide)); }
CefString::CefString(const wchar_t* wide) { FromString16(FromWide(wide ? wide : L"")); }
CefString::CefString(const std::u16string& utf16) { FromString16(utf16); }
CefString::CefString(const char16_t* utf16) { FromString16(utf16 ? std::u16string(utf16) : std::u16string()); }
CefString::CefString(const cef_string_t* src) : string_(const_cast<cef_string_t*>(src)), owner_(false) {}

CefString::~CefString() {
  if (owner_ && string_) {
    cef_string_clear(string_);
    delete string_;
  }
}

CefString& CefString::operator=(const CefString& other) {
  if (this != &other) FromString16(other.ToString16());
  return *this;
}

CefString& CefString::operator=(CefString&& other) noexcept {
  if (this == &other) return *this;
  if (!owner_ && string_) {
    // A referenced structure keeps being the target.
    FromString16(other.ToString16());
    return *this;
  }
  if (owner_ && string_) {
    cef_string_clear(string_);
    delete string_;
  }
  string_ = other.string_;
  owner_ = other.owner_;
  other.string_ = nullptr;
  other.owner_ = false;
  return *this;
}

const char16_t* CefString::c_str() const {
  static const char16_t kEmpty[1] = {0};
  return string_ && string_->str ? string_->str : kEmpty;
}

void CefString::clear() {
  if (string_) cef_string_clear(string_);
}

int CefString::compare(const CefString& other) const {
  return std::u16string_view(c_str(), length()).compare(std::u16string_view(other.c_str(), other.length()));
}

std::u16string CefString::ToString16() const { return std::u16string(c_str(), length()); }

std::string CefString::ToString() const {
  std::string out;
  const char16_t* s = c_str();
  size_t n = length();
  size_t i = 0;
  while (i < n) {
    uint32_t cp = NextCodePoint(s, n, i);
    qor::AppendUtf8(out, cp);
  }
  return out;
}

std::wstring CefString::ToWString() const {
  if constexpr (sizeof(wchar_t) == 2) {
    return std::wstring(reinterpret_cast<const wchar_t*>(c_str()), length());
  } else {
    std::wstring out;
    const char16_t* s = c_str();
    size_t n = length();
    size_t i = 0;
    while (i < n) out.push_back(static_cast<wchar_t>(NextCodePoint(s, n, i)));
    return out;
  }
}

cef_string_t* CefString::GetWritableStruct() {
  if (!string_) {
    string_ = new cef_string_t{nullptr, 0, nullptr};
    owner_ = true;
  }
  return string_;
}

std::u16string CefString::FromUtf8(const std::string& utf8) { return Utf8To16(utf8); }

std::u16string CefString::FromWide(const std::wstring& wide) {
  if constexpr (sizeof(wchar_t) == 2) {
    return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
  } else {
    std::u16string out;
    for (wchar_t w : wide) {
      auto cp = static_cast<uint32_t>(w);
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      } else {
        out.push_back(cp > 0x10FFFF ? char16_t(0xFFFD) : static_cast<char16_t>(cp));
      }
    }
    return out;
  }
}

CefString& CefString::FromString16(const std::u16string& text) {
  SetChars(GetWritableStruct(), text.data(), text.size());
  return *this;
}

namespace {

void CopyString(cef_string_t& to, const cef_string_t& from) {
  to = cef_string_t{nullptr, 0, nullptr};
  if (from.str) SetChars(&to, from.str, from.length);
}

void CopySettings(cef_settings_t& to, const cef_settings_t& from) {
  to = from;
  CopyString(to.browser_subprocess_path, from.browser_subprocess_path);
  CopyString(to.cache_path, from.cache_path);
  CopyString(to.root_cache_path, from.root_cache_path);
  CopyString(to.user_agent, from.user_agent);
  CopyString(to.locale, from.locale);
  CopyString(to.log_file, from.log_file);
  CopyString(to.javascript_flags, from.javascript_flags);
  CopyString(to.resources_dir_path, from.resources_dir_path);
  CopyString(to.locales_dir_path, from.locales_dir_path);
}

void ClearSettings(cef_settings_t& s) {
  for (cef_string_t* str : {&s.browser_subprocess_path, &s.cache_path, &s.root_cache_path, &s.user_agent, &s.locale,
                            &s.log_file, &s.javascript_flags, &s.resources_dir_path, &s.locales_dir_path}) {
    cef_string_clear(str);
  }
}

}  // namespace

CefSettings::CefSettings() : cef_settings_t{} { size = sizeof(cef_settings_t); }
CefSettings::CefSettings(const CefSettings& other) : cef_settings_t{} { CopySettings(*this, other); }
CefSettings& CefSettings::operator=(const CefSettings& other) {
  if (this != &other) {
    ClearSettings(*this);
    CopySettings(*this, other);
  }
  return *this;
}
CefSettings::~CefSettings() { ClearSettings(*this); }

CefBrowserSettings::CefBrowserSettings() : cef_browser_settings_t{} { size = sizeof(cef_browser_settings_t); }
CefBrowserSettings::CefBrowserSettings(const CefBrowserSettings& other) : cef_browser_settings_t{} { *this = other; }
CefBrowserSettings& CefBrowserSettings::operator=(const CefBrowserSettings& other) {
  if (this != &other) {
    cef_string_clear(&default_encoding);
    static_cast<cef_browser_settings_t&>(*this) = other;
    CopyString(default_encoding, other.default_encoding);
  }
  return *this;
}
CefBrowserSettings::~CefBrowserSettings() { cef_string_clear(&default_encoding); }

CefWindowInfo::CefWindowInfo() : cef_window_info_t{} { size = sizeof(cef_window_info_t); }
CefWindowInfo::CefWindowInfo(const CefWindowInfo& other) : cef_window_info_t{} { *this = other; }
CefWindowInfo& CefWindowInfo::operator=(const CefWindowInfo& other) {
  if (this != &other) {
    cef_string_clear(&window_name);
    static_cast<cef_window_info_t&>(*this) = other;
    CopyString(window_name, other.window_name);
  }
  return *this;
}
CefWindowInfo::~CefWindowInfo() { cef_string_clear(&window_name); }
