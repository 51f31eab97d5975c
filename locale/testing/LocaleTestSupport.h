#pragma once
// Helpers of the locale manager's tests: PO files written on the fly, a fixed
// user language, argument arrays and an event sink.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "compat/object/dispatch.h"
#include "compat/object/safearray.h"
#include "compat/testing/temp_folder.h"

namespace qvtest {

inline void WriteTextFile(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The user's language as the environment gives it, for one test.
class UserLanguage {
 public:
  explicit UserLanguage(const char* posixName) {
    env_.Set("LC_ALL", nullptr);
    env_.Set("LC_MESSAGES", nullptr);
    env_.Set("LANG", posixName);
  }

 private:
  EnvironmentGuard env_;
};

// A one-dimensional array of texts, as a reporting object passes its arguments.
inline std::unique_ptr<qvcom::SafeArray> TextArgs(const std::vector<std::u16string>& texts) {
  auto array = qvcom::SafeArray::Vector(qvcom::VT_VARIANT, static_cast<std::uint32_t>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) array->Put(static_cast<std::int32_t>(i), qvcom::Variant(texts[i]));
  return array;
}

// Counts the events it receives, by id; may run something inside each.
class EventCounter final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t flags, std::span<qvcom::Variant> args, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    ids.push_back(id);
    argumentCounts.push_back(args.size());
    EXPECT_EQ(flags, qvcom::DISPATCH_METHOD);
    if (onEvent) onEvent();
    return qvcom::S_OK;
  }
  std::size_t Count(qvcom::DISPID id) const { return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id)); }

  std::vector<qvcom::DISPID> ids;
  std::vector<std::size_t> argumentCounts;
  std::function<void()> onEvent;
};

}  // namespace qvtest
