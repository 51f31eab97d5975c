/*
 * Keeps the list of a part's mesh models: adds them by name, writes them into a definition
 * document and unites their boxes. No mesh file is read here.
 */
#include "engine/foundation/geometry/mtkJoint.h"

#include "compat/text/numbers.h"
#include "compat/xml/document.h"

void mtkJoint::AddModelFile(const utlBstring& path, std::int32_t colour) {
  mtkMeshFile& model = models.emplace_back();
  model.path = path;
  // The lowest byte is red: 66051 = 3 + 256·2 + 65536·1 gives red 3, green 2, blue 1. Bits above
  // the third byte are dropped.
  model.colour = {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                  static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
  model.state = mtkMeshFile::kNamed;
}

void mtkJoint::WriteModelList(qvxml::Document& document, const qvxml::Node& part) const {
  // Returning before the list element is created keeps an empty "model_list" out of the document.
  if (models.empty()) return;
  const qvxml::Node list = document.CreateElement(u"model_list");
  for (const mtkMeshFile& model : models) {
    const qvxml::Node file = document.CreateElement(u"kbf_file");
    const qvxml::Node path = document.CreateElement(u"path");
    path.SetAttribute(u"FILE", model.path);
    file.AppendChild(path);
    const qvxml::Node rgb = document.CreateElement(u"rgb");
    rgb.SetAttribute(u"R", qvtext::FormatIntU16(model.colour[0]));
    rgb.SetAttribute(u"G", qvtext::FormatIntU16(model.colour[1]));
    rgb.SetAttribute(u"B", qvtext::FormatIntU16(model.colour[2]));
    file.AppendChild(rgb);
    list.AppendChild(file);
  }
  part.AppendChild(list);
}

void mtkJoint::ComputeBounds() {
  // Clearing first keeps a repeated call from holding on to boxes of models that have since gone.
  bounds.Clear();
  for (const mtkMeshFile& model : models) bounds.Unite(model.bounds);
}
