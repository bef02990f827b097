// Feeds arbitrary bytes to the settings decoders. Besides crashes and sanitizer reports it checks
// that whatever decodes can be written again and reads back equal: a value that reads but cannot
// be saved would make every later save fail.

#include "models/StoredForm.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace quillmar;

void requireRoundTrip(const Preferences& preferences, StoredForm::EnvelopeStyle style) {
    const auto encoded = StoredForm::encodeEnvelope(preferences, style);
    if (!encoded.text)
        std::abort();
    const auto decoded = StoredForm::decodeEnvelope(*encoded.text);
    if (!decoded || !(*decoded == preferences))
        std::abort();
}

template <typename T>
void requireRecordRoundTrip(std::string_view bytes) {
    const auto decoded = StoredForm::decode<T>(bytes);
    if (!decoded)
        return;
    const auto encoded = StoredForm::encode(*decoded);
    if (!encoded.text)
        std::abort();
    const auto again = StoredForm::decode<T>(*encoded.text);
    if (!again || !(*again == *decoded))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto preferences = StoredForm::decodeEnvelope(bytes)) {
        requireRoundTrip(*preferences, StoredForm::EnvelopeStyle::compact);
        requireRoundTrip(*preferences, StoredForm::EnvelopeStyle::prettySorted);
    }
    if (const auto preferences = StoredForm::decode<Preferences>(bytes))
        requireRoundTrip(*preferences, StoredForm::EnvelopeStyle::compact);
    requireRecordRoundTrip<std::vector<Workspace>>(bytes);
    requireRecordRoundTrip<std::vector<CustomLayout>>(bytes);
    requireRecordRoundTrip<std::vector<PlacementRule>>(bytes);
    return 0;
}
