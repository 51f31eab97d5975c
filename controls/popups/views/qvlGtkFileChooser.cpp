/*
 * Runs a GTK file chooser for opening, saving or picking a folder, and returns the accepted path
 * as UTF-16 text. The request sets up the dialog, then a nested loop waits for a response. An
 * accepted name must be valid UTF-8 and pass the events object before it becomes the result; if it
 * fails either test, the loop goes on and the user can choose again. Filter changes are reported
 * along the way by their position in the request.
 */
#include "controls/popups/views/qvlGtkFileChooser.h"

#include "compat/object/diagnostics.h"
#include "compat/text/path_text.h"
#include "controls/popups/views/qvlGtkWindows.h"

namespace qvlviews {
namespace {

struct ChooserKind {
  GtkFileChooserAction action;
  const char* accept;  // GTK's own label, translated in its domain
};

// A kind outside the listed ones falls through to the open chooser, so the action and the label
// are set in every case.
ChooserKind KindOf(qvlpopups::FileDialogKind kind) {
  switch (kind) {
    case qvlpopups::FileDialogKind::kSave: return {GTK_FILE_CHOOSER_ACTION_SAVE, "_Save"};
    case qvlpopups::FileDialogKind::kFolder: return {GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select"};
    case qvlpopups::FileDialogKind::kOpen: break;
  }
  return {GTK_FILE_CHOOSER_ACTION_OPEN, "_Open"};
}

class Chooser {
 public:
  Chooser(const qvlpopups::FileDialogRequest& request, qvlpopups::FileDialogEvents& events) : events_(events) {
    const ChooserKind kind = KindOf(request.kind);
    dialog_ = gtk_file_chooser_dialog_new(Utf8(request.title).c_str(), nullptr, kind.action,
                                          g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
                                          g_dgettext("gtk30", kind.accept), GTK_RESPONSE_ACCEPT, nullptr);
    g_object_ref_sink(dialog_);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
    // GTK heeds this in save mode only, so it needs no test of the kind here.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.confirmOverwrite);
    for (const qvlpopups::FileFilter& spec : request.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, Utf8(spec.name).c_str());
      for (const std::u16string& pattern : spec.patterns) gtk_file_filter_add_pattern(filter, Utf8(pattern).c_str());
      gtk_file_chooser_add_filter(chooser, filter);
      // Kept in request order, because OnFilter turns the chooser's current filter back into an
      // index by its position here.
      filters_.push_back(filter);
    }
    // The index counts from 0: with three filters 0 to 2 are taken, while -1 or 3 makes no
    // explicit choice.
    if (request.filterIndex >= 0 && static_cast<std::size_t>(request.filterIndex) < filters_.size())
      gtk_file_chooser_set_filter(chooser, filters_[request.filterIndex]);
    // For "/data/docs" the folder chooser opens in /data with docs selected, while open and save
    // start inside /data/docs. An empty folder leaves the starting place to GTK.
    const std::string folder = Utf8(request.folder);
    if (!folder.empty()) {
      // The folder chooser shows the default folder selected in its parent.
      if (request.kind == qvlpopups::FileDialogKind::kFolder) gtk_file_chooser_set_filename(chooser, folder.c_str());
      else
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    }
    // Connected after the filters are set up, so the initial choice is not reported as a change by
    // the user.
    g_signal_connect(dialog_, "notify::filter", G_CALLBACK(&OnFilter), this);
    g_signal_connect(dialog_, "response", G_CALLBACK(&OnResponse), this);
    owner_ = WindowOfHandle(request.owner);
  }
  ~Chooser() {
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(dialog_);
    g_object_unref(dialog_);
  }

  std::u16string Run() {
    ShowModal(dialog_, owner_);
    loop_.Run();
    return result_;
  }

 private:
  // The signal carries no index, so the current filter is looked up by pointer; if none is set,
  // nothing matches and nothing is reported.
  static void OnFilter(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<Chooser*>(data);
    GtkFileFilter* current = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(self->dialog_));
    for (std::size_t i = 0; i < self->filters_.size(); ++i)
      if (self->filters_[i] == current) self->events_.OnFilterChanged(static_cast<int>(i));
  }
  // Each early return leaves the loop running and the dialog on screen. Responses other than
  // accept skip to the end with result_ still empty, which is how a cancel reads to the caller.
  static void OnResponse(GtkDialog*, int response, gpointer data) {
    auto* self = static_cast<Chooser*>(data);
    if (self->loop_.Done()) return;
    if (response == GTK_RESPONSE_ACCEPT) {
      gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self->dialog_));
      // The pages hold text alone: a name that is none is said and not
      // taken (never as the name it resembles); the chooser stays.
      if (file && !g_utf8_validate(file, -1, nullptr)) {
        qvcom::ShowNotice(u"Quorvel", qvtext::NotTextNameNotice(qvtext::PathToUtf16(file)));
        g_free(file);
        return;
      }
      // A choice without a local path answers nothing.
      std::u16string path = Utf16(file);
      g_free(file);
      if (!path.empty() && !self->events_.OnFileAccepted(path)) return;  // refused: the chooser stays
      self->result_ = std::move(path);
    }
    gtk_widget_hide(self->dialog_);
    self->loop_.Quit();
  }

  qvlpopups::FileDialogEvents& events_;
  GtkWidget* dialog_ = nullptr;
  GtkWindow* owner_ = nullptr;
  std::vector<GtkFileFilter*> filters_;  // owned by the chooser
  std::u16string result_;
  ModalLoop loop_;
};

}  // namespace

// The return value is true whatever the user did; a cancelled dialog shows as an empty path, so
// callers must test the path.
bool RunFileChooser(const qvlpopups::FileDialogRequest& request, qvlpopups::FileDialogEvents& events,
                    std::u16string* path) {
  Chooser chooser(request, events);
  *path = chooser.Run();
  return true;
}

}  // namespace qvlviews
