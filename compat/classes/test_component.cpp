/*
 * Exports a class table whose three entries create objects from one template, which report a
 * compiled-in name and how the library sees a named event.
 */
#include "compat/classes/test_component.h"

#include "compat/classes/class_table.h"
#include "compat/events/named_event.h"

namespace qvtest {
namespace {

using qvcom::HRESULT;

template <const char16_t* Name>
class TestObject final : public qvcom::ComObject<ITestObject> {
 public:
  HRESULT GetClassName(qvcom::Bstr* name) override {
    if (!name) return qvcom::E_POINTER;
    *name = Name;
    return qvcom::S_OK;
  }
  HRESULT GetEventState(std::u16string_view eventName, int* state) override {
    if (!state) return qvcom::E_POINTER;
    // The handle ends with this call, so a query does not keep the event's name in use.
    auto event = qvsync::NamedEvent::Open(eventName);
    *state = !event ? -1 : event->Wait(0) == qvsync::WaitResult::kSignalled ? 1 : 0;
    return qvcom::S_OK;
  }
};

constexpr char16_t kGreeter[] = u"Greeter";
constexpr char16_t kCounter[] = u"Counter";

// The last row creates the same type as the second, under its own identifier.
const qvcom::ClassEntry kClasses[] = {
    {kGreeterClass, &qvcom::CreateComObject<TestObject<kGreeter>>},
    {kCounterClass, &qvcom::CreateComObject<TestObject<kCounter>>},
    {kCounterAliasClass, &qvcom::CreateComObject<TestObject<kCounter>>, qvcom::ClassRegistration::kServedOnly},
};

}  // namespace
}  // namespace qvtest

QV_EXPORT_CLASS_TABLE(qvtest::kClasses)
