#pragma once
// The framework's UTF-16 string and its C structure.

#include <cstddef>
#include <string>

typedef char16_t char16_type;

typedef struct _cef_string_utf16_t {
  char16_t* str;
  size_t length;
  void (*dtor)(char16_t* str);
} cef_string_utf16_t;
typedef cef_string_utf16_t cef_string_t;

// Frees the characters of a structure and empties it.
void cef_string_clear(cef_string_t* str);

// A string object that either owns its structure or refers to one it does not own
// (`CefString(&settings.field) = value` writes into the settings record).
class CefString {
 public:
  typedef char16_t char_type;
  typedef cef_string_t struct_type;

  CefString() = default;
  CefString(const CefString& other);
  CefString(CefString&& other) noexcept;
  CefString(const std::string& utf8);
  CefString(const char* utf8);
  CefString(const std::wstring& wide);
  CefString(const wchar_t* wide);
  CefString(const std::u16string& utf16);
  CefString(const char16_t* utf16);
  // Refers to the structure without owning it.
  CefString(const cef_string_t* src);
  ~CefString();

  CefString& operator=(const CefString& other);
  CefString& operator=(CefString&& other) noexcept;
  CefString& operator=(const std::string& utf8) { return FromString16(FromUtf8(utf8)); }
  CefString& operator=(const char* utf8) { return FromString16(FromUtf8(utf8 ? utf8 : "")); }
  CefString& operator=(const std::wstring& wide) { return FromString16(FromWide(wide)); }
  CefString& operator=(const wchar_t* wide) { return FromString16(FromWide(wide ? wide : L"")); }
  CefString& operator=(const std::u16string& utf16) { return FromString16(utf16); }

  const char16_t* c_str() const;
  size_t length() const { return string_ ? string_->length : 0; }
  size_t size() const { return length(); }
  bool empty() const { return length() == 0; }
  void clear();
  int compare(const CefString& other) const;

  std::string ToString() const;
  std::wstring ToWString() const;
  std::u16string ToString16() const;
  operator std::string() const { return ToString(); }

  const cef_string_t* GetStruct() const { return string_; }
  cef_string_t* GetWritableStruct();

  bool operator<(const CefString& o) const { return compare(o) < 0; }
  bool operator==(const CefString& o) const { return compare(o) == 0; }
  bool operator!=(const CefString& o) const { return compare(o) != 0; }

 private:
  static std::u16string FromUtf8(const std::string& utf8);
  static std::u16string FromWide(const std::wstring& wide);
  CefString& FromString16(const std::u16string& text);

  cef_string_t* string_ = nullptr;
  bool owner_ = false;
};
