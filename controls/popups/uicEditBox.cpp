/*
 * Ties the value a page sets and reads to an edit field that exists only while the widget is
 * active. With a field, SetValue and the field's own changes both run through TakeFieldText, which
 * cleans the text and fires OnChange if it differs from value_. Reading the value and leaving the
 * field normalise numbers instead. Callbacks that fire events first hold a reference on the box,
 * since a page's handler may release it.
 */
#include "controls/popups/uicEditBox.h"

#include "controls/popups/qvlViewsLoader.h"
#include "controls/popups/uicEditBoxText.h"
#include "engine/foundation/util/utlReportingMethod.h"

using qvcom::Bstr;
using qvcom::HRESULT;

uicEditBox::uicEditBox() = default;

// The field was given this object as its event receiver, so it goes first, while value_ and the
// members declared after it still exist.
uicEditBox::~uicEditBox() { field_.reset(); }

// The font changes nothing on the field; there is no font object type here,
// so both forms keep what the page gave.
HRESULT uicEditBox::putref_Font(const qvcom::Variant& font) {
  font_ = font;
  return qvcom::S_OK;
}

HRESULT uicEditBox::put_Font(const qvcom::Variant& font) { return putref_Font(font); }

HRESULT uicEditBox::get_Font(qvcom::Variant* font) {
  if (!font) return qvcom::E_POINTER;
  *font = font_;
  return qvcom::S_OK;
}

HRESULT uicEditBox::SetValue(Bstr value) {
  return utlReportingMethod(*this, [&] { StoreValue(value.Str()); });
}

void uicEditBox::StoreValue(std::u16string_view value) {
  // The raw text becomes value_ before cleaning, so TakeFieldText fires only if cleaning alters
  // it: for type 2, "12.5" is silent, while "abc" becomes empty and fires once.
  value_ = value;
  if (!field_) return;
  // The page's handlers may run inside; the object stays for the call.
  const qvcom::ComPtr<uicEditBox> keep(this);
  field_->SetText(value_, value_.size());
  TakeFieldText();
}

HRESULT uicEditBox::GetValue(Bstr* value) {
  if (!value) return qvcom::E_POINTER;
  return utlReportingMethod(*this, [&] {
    // The field's current text replaces the stored one. Normalising then changes value_ but not
    // the field, so an empty numeric field reads as "0" and still shows nothing.
    if (field_) value_ = field_->Text();
    if (IsNumeric()) value_ = uicedit::NormaliseNumber(value_);
    *value = Bstr(value_);
  });
}

HRESULT uicEditBox::get_ValueType(std::int32_t* type) {
  if (!type) return qvcom::E_POINTER;
  return utlReportingMethod(*this, [&] { *type = type_; });
}

HRESULT uicEditBox::put_ValueType(std::int32_t type) {
  // Text already in the field is left alone; the new type applies from the next key, change or
  // read.
  return utlReportingMethod(*this, [&] { type_ = type; });
}

HRESULT uicEditBox::get_IsDisabled(std::int32_t* disabled) {
  if (!disabled) return qvcom::E_POINTER;
  return utlReportingMethod(*this, [&] { *disabled = disabled_; });
}

HRESULT uicEditBox::put_IsDisabled(std::int32_t disabled) {
  return utlReportingMethod(*this, [&] {
    disabled_ = disabled;
    if (field_) field_->SetEnabled(disabled_ == 0);
  });
}

// As if the user had typed the text and left the field.
HRESULT uicEditBox::DbgTypeText(Bstr text) {
  // StoreValue's own reference ends before the two events below. They fire whatever the text, so
  // "x3" in an active type 1 field raises OnChange twice, once from cleaning.
  const qvcom::ComPtr<uicEditBox> keep(this);
  return utlReportingMethod(*this, [&] {
    StoreValue(text.Str());
    Fire(IuicEditBoxEvents::kOnChange);
    Fire(IuicEditBoxEvents::kOnLostFocus);
  });
}

HRESULT uicEditBox::ActivateWidget(void** widget) {
  if (!widget) return qvcom::E_POINTER;
  if (field_) return qvcom::E_UNEXPECTED;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  field_ = views->CreateEditField(*this);
  if (!field_) return qvcom::E_FAIL;
  // Shows the stored value uncleaned, with the caret at the start.
  field_->SetText(value_, 0);
  if (disabled_ != 0) field_->SetEnabled(false);
  *widget = field_->Widget();
  return qvcom::S_OK;
}

// The host sizes the widget to the rectangle itself.
HRESULT uicEditBox::SetWidgetRect(const qvcom::ControlRect&) { return qvcom::S_OK; }

HRESULT uicEditBox::FocusWidget() {
  if (field_) field_->Focus();
  return qvcom::S_OK;
}

HRESULT uicEditBox::DeactivateWidget() {
  if (!field_) return qvcom::S_FALSE;
  field_.reset();
  return qvcom::S_OK;
}

void uicEditBox::TakeFieldText() {
  std::size_t start = 0, end = 0;
  field_->Selection(&start, &end);
  const uicedit::CleanedText cleaned = uicedit::CleanText(type_, field_->Text(), start);
  if (cleaned.changed) field_->SetText(cleaned.text, cleaned.caret);
  // A "." pasted into "15" under type 1 ends here: the field is written back as "15", but no event
  // fires.
  if (cleaned.text == value_) return;
  value_ = cleaned.text;
  Fire(IuicEditBoxEvents::kOnChange);
}

bool uicEditBox::OnFieldKey(char16_t typed) {
  std::size_t start = 0, end = 0;
  field_->Selection(&start, &end);
  // Kept in a local because FieldState only views the text.
  const std::u16string text = field_->Text();
  return uicedit::AcceptsTypedChar(type_, {text, start, end}, typed);
}

void uicEditBox::OnFieldChanged() {
  const qvcom::ComPtr<uicEditBox> keep(this);
  TakeFieldText();
}

void uicEditBox::OnFieldFocusIn() {
  const qvcom::ComPtr<uicEditBox> keep(this);
  Fire(IuicEditBoxEvents::kOnSetFocus);
}

void uicEditBox::OnFieldFocusOut() {
  const qvcom::ComPtr<uicEditBox> keep(this);
  value_ = field_->Text();
  if (IsNumeric()) value_ = uicedit::NormaliseNumber(value_);
  // Written back as it stands: nothing new for the change handling.
  field_->SetText(value_, value_.size());
  Fire(IuicEditBoxEvents::kOnLostFocus);
}

HRESULT uicEditBox::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<IuicEditBox*>(this), lists, eventInterface, out);
}

HRESULT uicEditBox::GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) {
  if (!eventInterface || !members) return qvcom::E_POINTER;
  // Static, because the caller gets a bare pointer to it.
  static const qvcom::TypeInfo info{{{u"OnLostFocus", IuicEditBoxEvents::kOnLostFocus, qvcom::DISPATCH_METHOD},
                                     {u"OnChange", IuicEditBoxEvents::kOnChange, qvcom::DISPATCH_METHOD},
                                     {u"OnSetFocus", IuicEditBoxEvents::kOnSetFocus, qvcom::DISPATCH_METHOD}}};
  *eventInterface = IuicEditBoxEvents::iid;
  *members = &info;
  return qvcom::S_OK;
}
