// Hands the cash model, which sits below the windows, the way its tips are shown.
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwText.h"

namespace {
[[maybe_unused]] const bool installed = (RedPaperConfigModel::SetTipSource(RedPaperHwText::Tip), true);
}  // namespace
