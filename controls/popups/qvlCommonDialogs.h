#pragma once
// The common-dialogs object (qvlPopups.qvlCommonDialogs): folder, open and
// save choosers (the save chooser guards templates), a message box driven
// by one text, and the name and add-as prompts with their test hooks. It
// fires no events. Its flags, owner, locale link and prompt texts are kept
// between calls.
#include <cstdint>

#include "controls/popups/IqvlPopups.h"
#include "controls/popups/qveNameDialog.h"
#include "controls/popups/qvlCreateAsDialog.h"
#include "controls/popups/qvlFileDialogHook.h"
#include "engine/foundation/util/utlInfoOutput.h"

class qvlCommonDialogs final : public qvcom::DispatchObject<qvlCommonDialogs, IqvlCommonDialogs>, public utlInfoOutput {
 public:
  // IqvlCommonDialogs
  qvcom::HRESULT ShowOpenFolder(qvcom::Bstr title, qvcom::Bstr folder, qvcom::Bstr* chosen) override;
  qvcom::HRESULT get_Version(qvcom::Bstr* version) override;
  qvcom::HRESULT ShowOpenFile(qvcom::Bstr mask, std::int32_t index, qvcom::Bstr startFolder, qvcom::Bstr title,
                              std::int32_t flags, qvcom::Bstr* file) override;
  qvcom::HRESULT ShowSaveFile(qvcom::Bstr mask, std::int32_t index, qvcom::Bstr startFolder, qvcom::Bstr title,
                              std::int32_t flags, qvcom::Bstr* file) override;
  qvcom::HRESULT put_ParentHWND(std::int32_t window) override;
  qvcom::HRESULT GetName(qvcom::Bstr title, qvcom::Bstr label, qvcom::Bstr okCaption, qvcom::Bstr cancelCaption,
                         qvcom::Bstr name, qvcom::Bstr emptyMessage, qvcom::Bstr* result) override;
  qvcom::HRESULT ShowQVLDialog(std::int32_t window, qvcom::Bstr url, qvcom::Variant* arguments, qvcom::Bstr options,
                               qvcom::Variant* result) override;
  qvcom::HRESULT ShowAddAsDialog(qvcom::Bstr texts, qvcom::Bstr formats, qvcom::Bstr* result) override;
  qvcom::HRESULT ShowMessageDialog(qvcom::Bstr text, std::int32_t* answer) override;
  qvcom::HRESULT SetName(qvcom::Bstr name) override;
  qvcom::HRESULT LinkLocale(const qvcom::Variant* locale, std::int32_t cookie, std::int32_t* result) override;
  qvcom::HRESULT DbgSetFormatAsName(qvcom::Bstr name, qvcom::Bstr format) override;

  static const qvcom::DispatchTable<qvlCommonDialogs>& DispatchMembers();

  // The flags in force for the next file dialog.
  std::uint32_t Flags() const { return flags_; }
  std::int32_t ParentHWND() const { return parent_; }

 private:
  qvcom::HRESULT ShowFileDialog(bool save, const qvcom::Bstr& mask, std::int32_t index, const qvcom::Bstr& startFolder,
                                const qvcom::Bstr& title, std::int32_t flags, qvcom::Bstr* file);

  std::uint32_t flags_ = kFileDefaultFlags;
  std::int32_t parent_ = 0;
  bool chooserOpen_ = false;
  qveNameDialog namePrompt_;
  qvlCreateAsDialog addAsPrompt_;
};
