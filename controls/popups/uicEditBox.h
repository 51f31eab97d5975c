#pragma once
// The edit box (qvlPopups.uicEditBox): a single-line field embedded in a
// page, free text or a number by its value type. For numbers it refuses
// unsuitable keys, cleans whatever else reaches the field and normalises
// the value when the field is left or read. Focus and value changes go to
// the page as events. Before the host activates it, it works on the stored
// value alone.
#include <cstdint>
#include <memory>
#include <string>

#include "compat/object/connection.h"
#include "compat/object/event_info.h"
#include "compat/object/windowed_control.h"
#include "controls/popups/IqvlPopups.h"
#include "controls/popups/qvlPopupViews.h"
#include "engine/foundation/util/utlInfoOutput.h"

class uicEditBox final : public qvcom::DispatchObject<uicEditBox, IuicEditBox, qvcom::IWindowedControl,
                                                      qvcom::IConnectionPointContainer, qvcom::IEventInfo>,
                         public utlInfoOutput,
                         private qvlpopups::EditFieldEvents {
 public:
  uicEditBox();
  ~uicEditBox() override;

  // IuicEditBox
  qvcom::HRESULT putref_Font(const qvcom::Variant& font) override;
  qvcom::HRESULT put_Font(const qvcom::Variant& font) override;
  qvcom::HRESULT get_Font(qvcom::Variant* font) override;
  qvcom::HRESULT SetValue(qvcom::Bstr value) override;
  qvcom::HRESULT GetValue(qvcom::Bstr* value) override;
  qvcom::HRESULT get_ValueType(std::int32_t* type) override;
  qvcom::HRESULT put_ValueType(std::int32_t type) override;
  qvcom::HRESULT get_IsDisabled(std::int32_t* disabled) override;
  qvcom::HRESULT put_IsDisabled(std::int32_t disabled) override;
  qvcom::HRESULT DbgTypeText(qvcom::Bstr text) override;

  // IWindowedControl: the field.
  qvcom::HRESULT ActivateWidget(void** widget) override;
  qvcom::HRESULT SetWidgetRect(const qvcom::ControlRect& rect) override;
  qvcom::HRESULT FocusWidget() override;
  qvcom::HRESULT DeactivateWidget() override;

  // IConnectionPointContainer, IEventInfo: the events.
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;
  qvcom::HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override;

  static const qvcom::DispatchTable<uicEditBox>& DispatchMembers();

 private:
  bool IsNumeric() const { return type_ != 0; }
  // Stores the value and, with a field, writes it there and cleans it.
  void StoreValue(std::u16string_view value);
  // Cleans the field's text, writes it back when the type changed it, and
  // takes it as the value (OnChange) when it differs.
  void TakeFieldText();
  void Fire(qvcom::DISPID id) { events_.Fire(id); }

  // EditFieldEvents
  bool OnFieldKey(char16_t typed) override;
  void OnFieldChanged() override;
  void OnFieldFocusIn() override;
  void OnFieldFocusOut() override;

  qvcom::SinkList events_{IuicEditBoxEvents::iid};
  std::unique_ptr<qvlpopups::EditField> field_;
  std::u16string value_;
  std::int32_t type_ = 0;
  std::int32_t disabled_ = 0;
  qvcom::Variant font_;
};
