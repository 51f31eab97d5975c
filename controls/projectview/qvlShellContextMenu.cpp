/*
 * Turns one file into a list of desktop actions and later runs the one that was chosen, with GIO
 * doing the work. Prepare checks the file and keeps its path and content type; FillSubmenu builds
 * the menu from them and records the action behind each id it hands out; FinishCommand looks an id
 * up in those records and acts on the kept path. The records hold application references, so they
 * are released on each new Prepare or FillSubmenu and at destruction. An id therefore counts only
 * until the next of these calls.
 */
#include "controls/projectview/qvlShellContextMenu.h"

#include <gio/gio.h>

#include <algorithm>

#include "compat/object/diagnostics.h"
#include "compat/text/unicode.h"

namespace {

enum class Action { kOpenWith, kOpenFolder, kCopyPath, kProperties };

// A plain record without a destructor: State::ClearEntries gives the reference back, so an entry
// dropped in another way leaks its application.
struct Entry {
  std::int32_t id;
  Action action;
  GAppInfo* app = nullptr;  // one reference, for kOpenWith
};

std::u16string FromUtf8(const char* text) { return qvtext::Utf8ToUtf16(text ? text : ""); }

// Walks from bit 8, the owner's read right, down to bit 0, and (8 - shift) % 3 picks the letter.
// Octal 0644 gives rw-r--r--; bits above the nine, such as the file type, are ignored.
std::u16string PermissionsText(guint32 mode) {
  std::u16string text;
  const char16_t letters[] = u"rwx";
  for (int shift = 8; shift >= 0; --shift) text += (mode >> shift) & 1 ? letters[(8 - shift) % 3] : u'-';
  return text;
}

}  // namespace

struct qvlShellContextMenu::State {
  std::function<std::u16string(const std::u16string&)> translate;
  ExplorerDesktop desktop;
  std::string path;
  std::string contentType;
  std::vector<Entry> entries;

  void ClearEntries() {
    for (Entry& e : entries)
      if (e.app) g_object_unref(e.app);
    entries.clear();
  }
  std::u16string Text(const char16_t* english) const {
    return translate ? translate(english) : std::u16string(english);
  }
  // The caller owns the context and releases it. Null is a valid answer: GIO then launches without
  // one.
  GAppLaunchContext* LaunchContext() const {
    return desktop.launchContext ? static_cast<GAppLaunchContext*>(desktop.launchContext()) : nullptr;
  }
};

qvlShellContextMenu::qvlShellContextMenu() : state_(std::make_unique<State>()) {}
// Destroying the state alone would free the vector but not the applications it refers to.
qvlShellContextMenu::~qvlShellContextMenu() { state_->ClearEntries(); }

void qvlShellContextMenu::SetTranslator(std::function<std::u16string(const std::u16string&)> translate) {
  state_->translate = std::move(translate);
}
void qvlShellContextMenu::SetDesktop(ExplorerDesktop desktop) { state_->desktop = std::move(desktop); }

bool qvlShellContextMenu::Prepare(const std::string& path) {
  // Emptied before the query, so that after a failure FillSubmenu finds no path and returns an
  // empty menu.
  state_->ClearEntries();
  state_->path.clear();
  state_->contentType.clear();
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE "," G_FILE_ATTRIBUTE_ACCESS_CAN_READ,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (!info) return false;
  // A file system that does not report the attribute counts as readable; only an explicit FALSE
  // refuses the file.
  const bool readable = !g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_ACCESS_CAN_READ) ||
                        g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_ACCESS_CAN_READ);
  const char* type = g_file_info_get_content_type(info);
  // The string belongs to info, so it is copied before info is released.
  state_->contentType = type ? type : "";
  g_object_unref(info);
  if (!readable) return false;
  state_->path = path;
  return true;
}

std::vector<ExplorerMenuEntry> qvlShellContextMenu::FillSubmenu() {
  State& s = *state_;
  // Numbering starts again at kFirstId; records left from an earlier fill would share ids with the
  // new ones.
  s.ClearEntries();
  std::vector<ExplorerMenuEntry> menu;
  if (s.path.empty()) return menu;
  std::int32_t next = kFirstId;
  // Puts the record and the menu item under the same id and takes over the reference in app. With
  // a default application and two others the ids are 10000, 10001 and 10002, then 10003 for the
  // folder, 10004 for the path and 10005 for the properties.
  const auto add = [&](std::vector<ExplorerMenuEntry>& to, std::u16string text, Action action, GAppInfo* app) {
    s.entries.push_back({next, action, app});
    to.push_back({{std::move(text), next, false, true}, {}});
    ++next;
  };
  GAppInfo* preferred = g_app_info_get_default_for_type(s.contentType.c_str(), FALSE);
  if (preferred) add(menu, s.Text(u"&Open"), Action::kOpenWith, preferred);

  std::vector<GAppInfo*> others;
  GList* all = g_app_info_get_all_for_type(s.contentType.c_str());
  for (GList* it = all; it; it = it->next) {
    auto* app = G_APP_INFO(it->data);
    if (preferred && g_app_info_equal(app, preferred)) continue;
    // A reference of our own, because the list's references go with g_list_free_full below.
    others.push_back(G_APP_INFO(g_object_ref(app)));
  }
  g_list_free_full(all, g_object_unref);
  // Sorted by the rules of the user's locale; names that compare equal keep the order GIO gave.
  std::stable_sort(others.begin(), others.end(), [](GAppInfo* a, GAppInfo* b) {
    return g_utf8_collate(g_app_info_get_display_name(a), g_app_info_get_display_name(b)) < 0;
  });
  if (!others.empty()) {
    // The parent item and the separators carry id 0, which FinishCommand turns away as below
    // kFirstId.
    ExplorerMenuEntry openWith{{s.Text(u"Open wit&h"), 0, false, true}, {}};
    for (GAppInfo* app : others) {
      // An application's name is shown as it stands, never as an access key.
      std::u16string name = FromUtf8(g_app_info_get_display_name(app));
      std::u16string escaped;
      // Doubles each ampersand: "R&D Edit" becomes "R&&D Edit".
      for (char16_t c : name) escaped += c == u'&' ? std::u16string(u"&&") : std::u16string(1, c);
      add(openWith.children, escaped, Action::kOpenWith, app);
    }
    menu.push_back(std::move(openWith));
  }
  // Only needed below an application entry; otherwise the menu would begin with a separator.
  if (!menu.empty()) menu.push_back({{u"", 0, true, true}, {}});
  add(menu, s.Text(u"Open containing &folder"), Action::kOpenFolder, nullptr);
  add(menu, s.Text(u"&Copy path"), Action::kCopyPath, nullptr);
  menu.push_back({{u"", 0, true, true}, {}});
  add(menu, s.Text(u"P&roperties"), Action::kProperties, nullptr);
  return menu;
}

void qvlShellContextMenu::FinishCommand(std::int32_t id) {
  State& s = *state_;
  if (id < kFirstId || id > kLastId) return;
  // The range alone is not enough: an id within it may never have been handed out by the last
  // fill.
  const auto entry = std::find_if(s.entries.begin(), s.entries.end(), [id](const Entry& e) { return e.id == id; });
  if (entry == s.entries.end()) return;
  GError* error = nullptr;
  GFile* file = g_file_new_for_path(s.path.c_str());
  GAppLaunchContext* context = nullptr;
  switch (entry->action) {
    case Action::kOpenWith: {
      // A one-element list on the stack that borrows file, so there is no list to free.
      GList files{file, nullptr, nullptr};
      context = s.LaunchContext();
      g_app_info_launch(entry->app, &files, context, &error);
      break;
    }
    case Action::kOpenFolder: {
      // Null for the root directory, which has no parent; nothing is launched then.
      GFile* folder = g_file_get_parent(file);
      if (folder) {
        char* uri = g_file_get_uri(folder);
        context = s.LaunchContext();
        g_app_info_launch_default_for_uri(uri, context, &error);
        g_free(uri);
        g_object_unref(folder);
      }
      break;
    }
    case Action::kCopyPath:
      if (s.desktop.copyText) s.desktop.copyText(s.path);
      break;
    case Action::kProperties: {
      if (!s.desktop.showProperties) break;
      // Asked afresh, as the file may have changed since Prepare. If it is gone, info is null and
      // only two rows remain, with the full path as the name.
      GFileInfo* info =
          g_file_query_info(file, "standard::*,time::modified,unix::mode", G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
      std::vector<std::pair<std::u16string, std::u16string>> rows;
      GFile* folder = g_file_get_parent(file);
      char* folderPath = folder ? g_file_get_path(folder) : nullptr;
      rows.emplace_back(s.Text(u"Name"), FromUtf8(info ? g_file_info_get_display_name(info) : s.path.c_str()));
      rows.emplace_back(s.Text(u"Folder"), FromUtf8(folderPath));
      if (info) {
        char* description = g_content_type_get_description(s.contentType.c_str());
        rows.emplace_back(s.Text(u"Type"), FromUtf8(description));
        g_free(description);
        rows.emplace_back(s.Text(u"Size"), FromUtf8(std::to_string(g_file_info_get_size(info)).c_str()));
        GDateTime* modified = g_file_info_get_modification_date_time(info);
        char* when = modified ? g_date_time_format(modified, "%Y-%m-%d %H:%M:%S") : nullptr;
        rows.emplace_back(s.Text(u"Modified"), FromUtf8(when));
        g_free(when);
        if (modified) g_date_time_unref(modified);
        rows.emplace_back(s.Text(u"Permissions"),
                          PermissionsText(g_file_info_get_attribute_uint32(info, G_FILE_ATTRIBUTE_UNIX_MODE)));
        g_object_unref(info);
      }
      g_free(folderPath);
      if (folder) g_object_unref(folder);
      s.desktop.showProperties(rows);
      break;
    }
  }
  // Released only after the switch, since the launch list and the properties still use it.
  g_object_unref(file);
  if (context) g_object_unref(context);
  if (error) {
    qvcom::ShowNotice(u"Explorer", FromUtf8(error->message));
    g_error_free(error);
  }
}
