#include "desktop/src/lib/single_instance.hpp"

namespace zf {
namespace {

class NoClaim final : public InstanceClaim {
 public:
  void on_request(std::function<bool()>) override {}
};

}  // namespace

bool session_instance_supported() { return false; }

InstanceStart claim_or_hand_over(std::chrono::milliseconds) { return std::make_unique<NoClaim>(); }

}  // namespace zf
