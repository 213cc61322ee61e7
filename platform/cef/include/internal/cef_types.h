#pragma once
// Plain records, enumerations and flag constants of the framework.

#include <cstdint>

#include "include/internal/cef_string.h"

#ifdef _WIN32
#include <windows.h>
typedef HWND cef_window_handle_t;
#define kNullWindowHandle nullptr
#else
typedef unsigned long cef_window_handle_t;
#define kNullWindowHandle 0
#endif
typedef cef_window_handle_t CefWindowHandle;

typedef enum {
  LOGSEVERITY_DEFAULT,
  LOGSEVERITY_VERBOSE,
  LOGSEVERITY_DEBUG = LOGSEVERITY_VERBOSE,
  LOGSEVERITY_INFO,
  LOGSEVERITY_WARNING,
  LOGSEVERITY_ERROR,
  LOGSEVERITY_FATAL,
  LOGSEVERITY_DISABLE = 99
} cef_log_severity_t;

typedef enum { STATE_DEFAULT = 0, STATE_ENABLED, STATE_DISABLED } cef_state_t;

typedef enum { PID_BROWSER, PID_RENDERER } cef_process_id_t;
typedef cef_process_id_t CefProcessId;

typedef enum { PET_VIEW = 0, PET_POPUP } cef_paint_element_type_t;

typedef enum {
  EVENTFLAG_NONE = 0,
  EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
  EVENTFLAG_SHIFT_DOWN = 1 << 1,
  EVENTFLAG_CONTROL_DOWN = 1 << 2,
  EVENTFLAG_ALT_DOWN = 1 << 3,
  EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
  EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
  EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
  EVENTFLAG_COMMAND_DOWN = 1 << 7,
  EVENTFLAG_NUM_LOCK_ON = 1 << 8,
  EVENTFLAG_IS_KEY_PAD = 1 << 9,
  EVENTFLAG_IS_LEFT = 1 << 10,
  EVENTFLAG_IS_RIGHT = 1 << 11,
  EVENTFLAG_ALTGR_DOWN = 1 << 12,
  EVENTFLAG_IS_REPEAT = 1 << 13,
} cef_event_flags_t;

typedef enum { MBT_LEFT = 0, MBT_MIDDLE, MBT_RIGHT } cef_mouse_button_type_t;

typedef enum { KEYEVENT_RAWKEYDOWN = 0, KEYEVENT_KEYDOWN, KEYEVENT_KEYUP, KEYEVENT_CHAR } cef_key_event_type_t;

typedef enum {
  TT_LINK = 0,
  TT_EXPLICIT = 1,
  TT_AUTO_SUBFRAME = 3,
  TT_MANUAL_SUBFRAME = 4,
  TT_FORM_SUBMIT = 7,
  TT_RELOAD = 8,
} cef_transition_type_t;

typedef enum {
  ERR_NONE = 0,
  ERR_FAILED = -2,
  ERR_ABORTED = -3,
  ERR_NAME_NOT_RESOLVED = -105,
} cef_errorcode_t;

typedef enum {
  CEF_RUNTIME_STYLE_DEFAULT,
  CEF_RUNTIME_STYLE_CHROME,
  CEF_RUNTIME_STYLE_ALLOY,
} cef_runtime_style_t;

typedef enum {
  V8_PROPERTY_ATTRIBUTE_NONE = 0,
  V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
  V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
  V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2
} cef_v8_propertyattribute_t;

typedef enum {
  VTYPE_INVALID = 0,
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
  VTYPE_BINARY,
  VTYPE_DICTIONARY,
  VTYPE_LIST,
} cef_value_type_t;

typedef enum {
  CEF_WOD_UNKNOWN,
  CEF_WOD_CURRENT_TAB,
  CEF_WOD_SINGLETON_TAB,
  CEF_WOD_NEW_FOREGROUND_TAB,
  CEF_WOD_NEW_BACKGROUND_TAB,
  CEF_WOD_NEW_POPUP,
  CEF_WOD_NEW_WINDOW,
} cef_window_open_disposition_t;

typedef enum {
  RT_MAIN_FRAME = 0,
  RT_SUB_FRAME,
  RT_STYLESHEET,
  RT_SCRIPT,
  RT_IMAGE,
  RT_XHR = 13,
} cef_resource_type_t;

typedef struct _cef_rect_t {
  int x;
  int y;
  int width;
  int height;
} cef_rect_t;

class CefRect : public cef_rect_t {
 public:
  CefRect() : cef_rect_t{0, 0, 0, 0} {}
  CefRect(int x, int y, int width, int height) : cef_rect_t{x, y, width, height} {}
  void Set(int x_val, int y_val, int width_val, int height_val) {
    x = x_val;
    y = y_val;
    width = width_val;
    height = height_val;
  }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

typedef struct _cef_mouse_event_t {
  int x;
  int y;
  uint32_t modifiers;
} cef_mouse_event_t;

class CefMouseEvent : public cef_mouse_event_t {
 public:
  CefMouseEvent() : cef_mouse_event_t{0, 0, 0} {}
};

typedef struct _cef_key_event_t {
  size_t size;
  cef_key_event_type_t type;
  uint32_t modifiers;
  int windows_key_code;
  int native_key_code;
  int is_system_key;
  char16_t character;
  char16_t unmodified_character;
  int focus_on_editable_field;
} cef_key_event_t;

class CefKeyEvent : public cef_key_event_t {
 public:
  CefKeyEvent() : cef_key_event_t{sizeof(cef_key_event_t), KEYEVENT_RAWKEYDOWN, 0, 0, 0, 0, 0, 0, 0} {}
};

typedef struct _cef_popup_features_t {
  size_t size;
  int x;
  int xSet;
  int y;
  int ySet;
  int width;
  int widthSet;
  int height;
  int heightSet;
  int isPopup;
} cef_popup_features_t;

class CefPopupFeatures : public cef_popup_features_t {
 public:
  CefPopupFeatures() : cef_popup_features_t{sizeof(cef_popup_features_t), 0, 0, 0, 0, 0, 0, 0, 0, 0} {}
};

typedef struct _cef_settings_t {
  size_t size;
  int no_sandbox;
  cef_string_t browser_subprocess_path;
  int multi_threaded_message_loop;
  int external_message_pump;
  int windowless_rendering_enabled;
  int command_line_args_disabled;
  cef_string_t cache_path;
  cef_string_t root_cache_path;
  int persist_session_cookies;
  cef_string_t user_agent;
  cef_string_t locale;
  cef_string_t log_file;
  cef_log_severity_t log_severity;
  cef_string_t javascript_flags;
  cef_string_t resources_dir_path;
  cef_string_t locales_dir_path;
  int remote_debugging_port;
} cef_settings_t;

// Owns the strings of its structure; copies are deep.
class CefSettings : public cef_settings_t {
 public:
  CefSettings();
  CefSettings(const CefSettings& other);
  CefSettings& operator=(const CefSettings& other);
  ~CefSettings();
};

typedef struct _cef_browser_settings_t {
  size_t size;
  int windowless_frame_rate;
  cef_string_t default_encoding;
  cef_state_t javascript;
  cef_state_t javascript_access_clipboard;
  cef_state_t local_storage;
  cef_state_t webgl;
} cef_browser_settings_t;

class CefBrowserSettings : public cef_browser_settings_t {
 public:
  CefBrowserSettings();
  CefBrowserSettings(const CefBrowserSettings& other);
  CefBrowserSettings& operator=(const CefBrowserSettings& other);
  ~CefBrowserSettings();
};

typedef struct _cef_window_info_t {
  size_t size;
  cef_string_t window_name;
  cef_rect_t bounds;
  cef_window_handle_t parent_window;
  int windowless_rendering_enabled;
  int shared_texture_enabled;
  int external_begin_frame_enabled;
  cef_window_handle_t window;
  cef_runtime_style_t runtime_style;
} cef_window_info_t;

class CefWindowInfo : public cef_window_info_t {
 public:
  CefWindowInfo();
  CefWindowInfo(const CefWindowInfo& other);
  CefWindowInfo& operator=(const CefWindowInfo& other);
  ~CefWindowInfo();
  void SetAsWindowless(CefWindowHandle parent) {
    windowless_rendering_enabled = 1;
    parent_window = parent;
  }
};

#ifdef _WIN32
typedef struct _cef_main_args_t {
  HINSTANCE instance;
} cef_main_args_t;

class CefMainArgs : public cef_main_args_t {
 public:
  CefMainArgs() : cef_main_args_t{nullptr} {}
  explicit CefMainArgs(HINSTANCE hInstance) : cef_main_args_t{hInstance} {}
};
#else
typedef struct _cef_main_args_t {
  int argc;
  char** argv;
} cef_main_args_t;

class CefMainArgs : public cef_main_args_t {
 public:
  CefMainArgs() : cef_main_args_t{0, nullptr} {}
  CefMainArgs(int argc_arg, char** argv_arg) : cef_main_args_t{argc_arg, argv_arg} {}
};
#endif
