#include "engine/foundation/geometry/corDeltaWorkplaneReader.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "compat/file/whole_file.h"
#include "compat/text/numbers.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Words separated by runs of blanks (a tab belongs to its word).
std::vector<std::u16string_view> SplitWords(std::u16string_view line) {
  std::vector<std::u16string_view> words;
  std::size_t start = 0;
  while (start < line.size()) {
    if (line[start] == u' ') {
      ++start;
      continue;
    }
    std::size_t end = line.find(u' ', start);
    if (end == std::u16string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    start = end;
  }
  return words;
}

double Number(std::u16string_view text) { return qvtext::ParseDoublePrefix(text); }

// The root names of an XMAT document, with the form and mode they give.
struct XmatForm {
  std::u16string_view root;
  bool matrix;
  int mode;
};
constexpr XmatForm kXmatForms[] = {
    {u"wp-matrix-relative", true, corDeltaWorkplaneReader::kRelative},
    {u"wp-matrix-absolute", true, corDeltaWorkplaneReader::kAbsolute},
    {u"wp-euler-relative", false, corDeltaWorkplaneReader::kRelative},
    {u"wp-euler-absolute", false, corDeltaWorkplaneReader::kAbsolute},
};

}  // namespace

void corDeltaWorkplaneReader::Fail(int number, const char16_t* format, const char16_t* argument) {
  if (output_) output_->Error(1, number, format, argument);
  throw utlReportedError();
}

void corDeltaWorkplaneReader::ReadFile(const utlBstring& path, matMatrix3D& axes, matVector3D& origin, int& mode) {
  const std::size_t dot = path.rfind(u'.');
  utlBstring extension;
  if (dot != utlBstring::npos && dot != 0)
    for (char16_t c : std::u16string_view(path).substr(dot + 1)) extension += qvtext::AsciiToUpper(c);
  if (extension == u"XMAT") ReadXmatFile(path, axes, origin, mode);
  else if (extension == u"MAT")
    ReadMatFile(path, axes, origin, mode);
  else
    Fail(80, u"Unknown extension of DELTA-workplane definition file");
}

// --- MAT

void corDeltaWorkplaneReader::ReadMatFile(const utlBstring& path, matMatrix3D& axes, matVector3D& origin, int& mode) {
  // The name's bytes as given; a name no file can have opens nothing.
  const std::filesystem::path file(qvtext::PathToBytes(path).value_or(std::string()));
  // Read into memory, never mapped: a file cut short while it is read (an
  // editor saving it) would end the process.
  const qvfile::WholeFile read = qvfile::ReadWholeFile(file);
  if (read.outcome == qvfile::WholeFile::Outcome::kChanged)
    Fail(96, u"DELTA-workplane definition file '%1' changed while it was read", qvtext::PathForMessage(path).c_str());
  // A file that is missing or cannot be read must not pass for the identity.
  if (!read.Read()) Fail(96, u"Cannot read DELTA-workplane definition file '%1'", qvtext::PathForMessage(path).c_str());
  // Nor an empty file: what an editor leaves while it saves the file again,
  // or a save that never came. A shift meant would be lost silently.
  if (read.bytes.empty())
    Fail(96, u"DELTA-workplane definition file '%1' is empty", qvtext::PathForMessage(path).c_str());
  std::string_view bytes = read.bytes;
  bytes = bytes.substr(0, bytes.find('\0'));
  matMatrix3D readAxes = matMatrix3D::Identity();
  matVector3D readOrigin;
  ParseMatText(qvtext::Cp1252ToUtf16(bytes), readAxes, readOrigin);
  axes = readAxes;
  origin = readOrigin;
  mode = kAbsolute;
}

void corDeltaWorkplaneReader::ParseMatText(std::u16string_view text, matMatrix3D& axes, matVector3D& origin) {
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t end = std::min(text.find_first_of(u"\r\n", position), text.size());
    const std::u16string_view rawLine = text.substr(position, end - position);
    position = end + 1;
    if (rawLine.empty()) continue;  // a run of line breaks separates two lines
    utlBstring line(Trim(rawLine));
    for (char16_t& c : line) c = qvtext::AsciiToUpper(c);
    if (line.empty() || line == u"*") return;

    const std::vector<std::u16string_view> words = SplitWords(line);
    if (words[0] == u"R") {
      if (words.size() < 2 || words[1].size() != 1 || words[1][0] < u'X' || words[1][0] > u'Z')
        Fail(78, u"Wrong syntax of MAT-file");
      matVector3D angles;
      angles.Component(words[1][0] - u'X') = (words.size() > 2 ? Number(words[2]) : 0.0) * kRadiansPerDegree;
      // Turns the workplane, axes and origin, about the parent axis.
      const matMatrix3D turn = matMatrix3D::FromAngles(angles);
      axes = axes * turn;
      if (!origin.IsZero(matZeroTolerance)) origin = turn.Transpose() * origin;
    } else if (words[0] == u"T") {
      if (words.size() < 4) Fail(78, u"Wrong syntax of MAT-file");
      origin = origin + matVector3D(Number(words[1]), Number(words[2]), Number(words[3]));
    } else {
      const utlBstring word(words[0]);
      Fail(79, u"'%1' modifier cannot be used in MAT-file", word.c_str());
    }
  }
}

// --- XMAT

void corDeltaWorkplaneReader::ReadXmatFile(const utlBstring& path, matMatrix3D& axes, matVector3D& origin, int& mode) {
  // The bytes read whole first, so that a file saved again meanwhile is told
  // as such rather than parsed half; one that cannot be read is loaded by
  // name, which says why.
  const qvfile::WholeFile read =
      qvfile::ReadWholeFile(std::filesystem::path(qvtext::PathToBytes(path).value_or(std::string())));
  if (read.outcome == qvfile::WholeFile::Outcome::kChanged)
    Fail(96, u"DELTA-workplane definition file '%1' changed while it was read", qvtext::PathForMessage(path).c_str());
  qvxml::Document document;
  if (read.Read() ? !document.LoadBytes(read.bytes) : !document.LoadFile(path)) {
    const utlBstring reason(document.LastParseError().reason);
    Fail(81, u"XMAT parsing error: %1", reason.c_str());
  }
  ReadXmat(document, axes, origin, mode);
}

void corDeltaWorkplaneReader::ReadXmat(const qvxml::Document& document, matMatrix3D& axes, matVector3D& origin,
                                       int& mode) {
  const qvxml::Node root = document.DocumentElement();
  if (!root) Fail(77, u"Wrong syntax of XMAT-file");
  const qvcom::Bstr rootName = root.Name();
  const XmatForm* form = nullptr;
  for (const XmatForm& candidate : kXmatForms)
    if (rootName.View() == candidate.root) form = &candidate;
  if (!form) Fail(77, u"Wrong syntax of XMAT-file");

  matMatrix3D readAxes;
  if (form->matrix) {
    constexpr std::array<const char16_t*, 9> kCells = {u"//a00", u"//a01", u"//a02", u"//a10", u"//a11",
                                                       u"//a12", u"//a20", u"//a21", u"//a22"};
    for (std::size_t i = 0; i < kCells.size(); ++i) readAxes.m[i] = ReadNumber(document, kCells[i]);
  } else {
    matVector3D angles;
    angles.x = ReadNumber(document, u"//ex") * kRadiansPerDegree;
    angles.y = ReadNumber(document, u"//ey") * kRadiansPerDegree;
    angles.z = ReadNumber(document, u"//ez") * kRadiansPerDegree;
    readAxes = matMatrix3D::FromAngles(angles);
  }
  matVector3D readOrigin;
  readOrigin.x = ReadNumber(document, u"//x");
  readOrigin.y = ReadNumber(document, u"//y");
  readOrigin.z = ReadNumber(document, u"//z");
  axes = readAxes;
  origin = readOrigin;
  mode = form->mode;
}

double corDeltaWorkplaneReader::ReadNumber(const qvxml::Document& document, std::u16string_view xpath) {
  const qvxml::Node node = document.SelectSingleNode(xpath);
  if (!node) {
    const utlBstring expression(xpath);
    Fail(76, u"XML tag %1 is missing", expression.c_str());
  }
  return Number(node.Text().View());
}
