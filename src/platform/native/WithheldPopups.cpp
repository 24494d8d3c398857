#include "platform/native/WithheldPopups.h"

namespace kavindo {

namespace {

class WithheldPopup : public PopupSurface {
public:
    void show(const std::uint8_t*, int, int, int, int, int) override {}
    void hide() override {}
};

} // namespace

std::unique_ptr<PopupSurface> WithheldPopups::create()
{
    return std::make_unique<WithheldPopup>();
}

} // namespace kavindo
