// Feeds arbitrary bytes to the settings decoders and the title matching. Besides crashes and
// sanitizer reports it checks that whatever decodes can be written again and reads back equal (a
// value that reads but cannot be saved would make every later save fail), that text with a raw NUL
// never reads, and that the decoders accept exactly the JSON objects the library's own parser does.

#include "layouts/RulesEngine.hpp"
#include "models/StoredForm.hpp"

#include <nlohmann/json.hpp>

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

// Skipping unread keys must not change which texts are JSON.
void requireSameSyntaxAsTheLibrary(std::string_view bytes) {
    const bool hasNul = bytes.find('\0') != std::string_view::npos;
    const bool read = StoredForm::decode<Preferences>(bytes).has_value();
    if (hasNul || bytes.size() > StoredForm::maximumTextSize) {
        if (read || StoredForm::decodeEnvelope(bytes))
            std::abort();
        return;
    }
    const auto full = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (read != full.is_object())
        std::abort();
}

void requireTitleMatching(std::string_view bytes) {
    const std::string_view first = bytes.substr(0, bytes.size() / 2);
    const std::string_view second = bytes.substr(bytes.size() / 2);
    for (const char* locale : {"", "tr_TR.UTF-8"}) {
        if (!RulesEngine::containsIgnoringCase(bytes, bytes, locale))
            std::abort();
        RulesEngine::containsIgnoringCase(first, second, locale);
    }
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
    requireSameSyntaxAsTheLibrary(bytes);
    requireTitleMatching(bytes);
    return 0;
}
