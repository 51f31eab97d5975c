/*
 * Turns a register's text into a message when a block outputs it. OnOutput calls GetString, which
 * picks error, warning or silence by the id; GetStringForOutput then only does the bookkeeping of
 * the output, so the message isn't sent twice.
 */
#include "engine/foundation/registers/corRegInfoThrow.h"
#include "engine/foundation/util/utlReportedError.h"

corRegInfoThrow::corRegInfoThrow(const utlBstring& id, utlSafePointer<corSharedData> shared,
                                 utlSafePointer<utlInfoOutput> output)
    : corRegBase(id, shared, output) {
  DefineType(kString);
}

void corRegInfoThrow::OnOutput() { GetString(1); }

utlBstring corRegInfoThrow::GetString(int) {
  const auto output = Output();
  if (!output) return {};
  if (GetId() == u"EU") {
    // Clearing and setting the category come before Error, so that the report carries neither an
    // earlier text nor its category.
    output->Clear();
    output->SetMessageCategory(utlInfoOutput::kUserError);
    output->Error(0, 199, textValue_.c_str());
    throw utlReportedError();
  }
  if (GetId() == u"WU")
    output->Message(utlInfoOutput::kUserWarning << utlInfoOutput::kCategoryShift, 7, textValue_.c_str());
  return {};
}

utlBstring corRegInfoThrow::GetStringForOutput() {
  MarkOutput();
  CommitIfPending();
  return {};
}

void corRegInfoThrow::SetReal(double, int, int) { FailAssign(u"string", u"real"); }
void corRegInfoThrow::SetLong(std::int32_t) { FailAssign(u"string", u"int"); }
std::int32_t corRegInfoThrow::GetLong() { FailRead(u"string", u"int"); }
