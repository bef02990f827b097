/*
 * Builds the feature factory over the three panels, which are constructed before it.
 */
#include "views/QtInteractiveFeatures.hpp"

namespace quillmar {

QtInteractiveFeatures::QtInteractiveFeatures(Platform platform, const Localizer& localizer)
    : features_(platform, FeaturePanels{overlay_, preview_, switcher_}, localizer) {}

} // namespace quillmar
