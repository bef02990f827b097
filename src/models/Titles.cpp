#include "models/Titles.hpp"

namespace quillmar {

std::string tintTitle(std::string_view tint, const Localizer& localizer) {
    if (tint == "Blue" || tint == "Mint" || tint == "Purple")
        return localizer.text(tint);
    return localizer.text("Accent");
}

} // namespace quillmar
