#pragma once
// The combo box (qvlPopups.qvlComboBox): the user picks one of the page's
// named items, or types a new one when the box is editable. The page gives
// the items as "ID|name" lines and reads back the ID or the name of the
// selection; a pick, an edit ended and Tab reach it as events. Keys typed
// within half a second of each other select the first item at or after
// them. Before the host activates it, it works on its store alone.
#include <cstdint>
#include <memory>
#include <string>

#include "compat/object/connection.h"
#include "compat/object/event_info.h"
#include "compat/object/windowed_control.h"
#include "controls/popups/IqvlPopups.h"
#include "controls/popups/qvlComboBoxItemStore.h"
#include "controls/popups/qvlPopupViews.h"

class qvlComboBox final : public qvcom::DispatchObject<qvlComboBox, IqvlComboBox, qvcom::IWindowedControl,
                                                       qvcom::IConnectionPointContainer, qvcom::IEventInfo>,
                          private qvlpopups::ComboFieldEvents {
 public:
  qvlComboBox();
  ~qvlComboBox() override;

  // IqvlComboBox
  qvcom::HRESULT AddComboBoxItems(qvcom::Bstr items) override;
  qvcom::HRESULT AddSingle(qvcom::Bstr line) override;
  qvcom::HRESULT get_ComboBoxItemID(qvcom::Bstr* id) override;
  qvcom::HRESULT put_ComboBoxItemID(qvcom::Bstr id) override;
  qvcom::HRESULT get_ComboBoxItemPos(std::int32_t* position) override;
  qvcom::HRESULT put_ComboBoxItemPos(std::int32_t position) override;
  qvcom::HRESULT get_ComboBoxItemName(qvcom::Bstr* name) override;
  qvcom::HRESULT put_ComboBoxItemName(qvcom::Bstr name) override;
  qvcom::HRESULT get_ComboStyle(std::int32_t* style) override;
  qvcom::HRESULT put_ComboStyle(std::int32_t style) override;
  qvcom::HRESULT get_ComboWidth(std::int32_t* width) override;
  qvcom::HRESULT put_ComboWidth(std::int32_t width) override;
  qvcom::HRESULT get_ComboForbiddenChars(qvcom::Bstr* chars) override;
  qvcom::HRESULT put_ComboForbiddenChars(qvcom::Bstr chars) override;
  qvcom::HRESULT DelComboCurSelItem() override;
  qvcom::HRESULT CleanComboBox() override;
  qvcom::HRESULT get_ComboHWND(std::int32_t* created) override;
  qvcom::HRESULT put_Disabled(std::int32_t disabled) override;
  qvcom::HRESULT get_Disabled(std::int32_t* disabled) override;
  qvcom::HRESULT SetComboBoxItemName(qvcom::Bstr name, std::int32_t fire) override;
  qvcom::HRESULT get_ComboLength(std::int32_t* length) override;
  qvcom::HRESULT Remove(qvcom::Bstr id) override;
  qvcom::HRESULT Rename(qvcom::Bstr id, qvcom::Bstr name) override;
  qvcom::HRESULT FindItemPos(qvcom::Bstr id, std::int32_t* position) override;

  // IWindowedControl: the list.
  qvcom::HRESULT ActivateWidget(void** widget) override;
  qvcom::HRESULT SetWidgetRect(const qvcom::ControlRect& rect) override;
  qvcom::HRESULT FocusWidget() override;
  qvcom::HRESULT DeactivateWidget() override;

  // IConnectionPointContainer, IEventInfo: the events.
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;
  qvcom::HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override;

  static const qvcom::DispatchTable<qvlComboBox>& DispatchMembers();

 private:
  // The store's items into the list, the current index selected.
  void Fill();
  void Select(std::int32_t position);
  // The list's selection (none, or no list: 0), kept as the current index.
  std::int32_t ReadSelection();
  // The list's entry equal to `text` ignoring case, searched from the one
  // after `start` round to it; -1 when none is.
  int FindEntry(std::u16string_view text, int start) const;
  // OnComboChange with `name` (the shown text when empty), unless one is
  // being raised already.
  void NotifyChange(std::u16string_view name);

  // ComboFieldEvents
  void OnComboPicked() override;
  bool OnComboKey(char16_t unshifted, bool inField) override;
  void OnComboTypeAheadTimeout() override;
  void OnComboEditEnded(std::u16string_view text) override;

  qvcom::SinkList events_{IqvlComboBoxEvents::iid};
  qvlComboBoxItemStore store_;
  std::unique_ptr<qvlpopups::ComboField> field_;
  std::int32_t current_ = 0;
  std::int32_t style_ = 0;
  std::int32_t width_ = 0;
  std::int32_t disabled_ = 0;
  std::u16string forbiddenChars_;
  std::u16string lastItems_;
  bool firing_ = false;
};
