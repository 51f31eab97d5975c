/*
 * Converts text to UTF-8, writes it through WriteFileSafely and reports a refusal as errno and
 * reason.
 */
#include "controls/popups/qvlUtf8File.h"

#include "compat/file/output_file.h"
#include "compat/text/unicode.h"

int WriteUtf8File(std::u16string_view text, const std::string& path, std::string* reason) {
  qvfile::Refusal failure;
  if (qvfile::WriteFileSafely(path, qvtext::Utf16ToUtf8(text), &failure)) return 0;
  if (reason) *reason = failure.reason;
  return failure.error;
}
