#pragma once
// The utilities object (qvlPopups.qvlUtils2): what page scripts cannot do
// in a browser. UTF-8 files, values of the settings store under registry
// key texts, the user's name, help, the library's path, the last system
// error text, the user's country and new identifiers. It reports nothing:
// failures are its results.
#include <string>

#include "controls/popups/IqvlPopups.h"

class qvlUtils final : public qvcom::DispatchObject<qvlUtils, IqvlUtils> {
 public:
  qvcom::HRESULT WriteUTF8(qvcom::Bstr* text, qvcom::Bstr path, std::int32_t* result) override;
  qvcom::HRESULT RegGetValue(qvcom::Bstr key, qvcom::Bstr name, qvcom::Bstr* data) override;
  qvcom::HRESULT RegSetValue(qvcom::Bstr key, std::int32_t type, qvcom::Bstr name, qvcom::Bstr data) override;
  qvcom::HRESULT GetUserName(qvcom::Bstr* name) override;
  qvcom::HRESULT Help(std::int32_t window, qvcom::Bstr file, std::int32_t command) override;
  qvcom::HRESULT GetModulePath(qvcom::Variant* path) override;
  qvcom::HRESULT GetErrorString(qvcom::Bstr* text) override;
  qvcom::HRESULT GetCurrentLanguage(qvcom::Bstr* country) override;
  qvcom::HRESULT CreateGUID(qvcom::Bstr* text) override;

  static const qvcom::DispatchTable<qvlUtils>& DispatchMembers();

 private:
  std::u16string lastError_;
};

// CreateGUID's text: "guid", then the fields in hexadecimal, the third in
// lower case and the rest in upper case, 36 characters.
std::u16string FormatGuidText(const qvcom::GUID& guid);
