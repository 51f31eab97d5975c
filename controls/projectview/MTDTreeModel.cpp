#include "controls/projectview/MTDTreeModel.h"

#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/IqvlMTDChain.h"

namespace {

// Joints whose location is this: base parts, table chain, head chain.
enum : std::int32_t { kTableChain = 1, kHeadChain = 2, kBaseParts = 3 };

}  // namespace

std::int32_t MTDTreeModel::Insert(std::int32_t parent, utlBstring label) {
  items_.push_back({std::move(label), parent});
  return static_cast<std::int32_t>(items_.size()) - 1;
}

void MTDTreeModel::Build(ImxsTrsLink* transformer) {
  items_.clear();
  const std::int32_t root = Insert(-1, u"MTD Root");
  const auto finish = [this] {
    if (rebuilt_) rebuilt_();
  };
  qvcom::ComPtr<IqvlMTDChain> chain;
  std::int32_t count = 0;
  if (!transformer || qvcom::Failed(transformer->GetMTDChain(chain.Put())) || !chain ||
      qvcom::Failed(chain->get_Count(&count)))
    return finish();
  // One chain: each joint of the location goes below the one before it.
  // False when a call failed: that ends this pass and the later ones.
  const auto pass = [&](std::int32_t first, std::int32_t last, std::int32_t step, std::int32_t location) {
    std::int32_t parent = root;
    for (std::int32_t index = first; step > 0 ? index <= last : index >= last; index += step) {
      qvcom::ComPtr<IqvlMTDJoint> joint;
      if (qvcom::Failed(chain->get_Item(index, joint.Put())) || !joint) return false;
      std::int32_t where = 0;
      if (qvcom::Failed(joint->get_Location(&where))) return false;
      if (where != location) continue;
      qvcom::Bstr name;
      // A joint without a name is not shown; the next one starts at the top level.
      if (qvcom::Failed(joint->get_Name(&name))) parent = -1;
      else
        parent = Insert(parent, utlBstring(name));
    }
    return true;
  };
  // Joint 0 is never shown; the table chain is read from its end.
  if (pass(1, count - 1, 1, kBaseParts) && pass(count - 1, 1, -1, kTableChain)) pass(1, count - 1, 1, kHeadChain);
  finish();
}
