#include "models/StoredForm.hpp"

#include "models/RawEnum.hpp"
#include "models/ShortcutAction.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>
#include <type_traits>

namespace quillmar::StoredForm {

namespace {

// Written objects keep the order keys are handed over in; parsed ones are looked up by key.
using Ordered = nlohmann::ordered_json;
using Json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// The records' keys: every field of a record once, in declaration order, which is also the order its
// keys are written in. Both directions use these tables, so a key cannot differ between writing and
// reading. Stored settings and exports hold these exact strings: a key does not follow a renamed
// member.

template <typename T>
struct Tag {};

template <typename Record, typename Member>
struct Field {
    const char* key;
    Member Record::*member;
};

template <typename Record, typename Member>
constexpr Field<Record, Member> field(const char* key, Member Record::*member) {
    return {key, member};
}

constexpr auto fieldsOf(Tag<Zone>) {
    return std::tuple{field("id", &Zone::id), field("rect", &Zone::rect)};
}

constexpr auto fieldsOf(Tag<CustomLayout>) {
    return std::tuple{field("id", &CustomLayout::id),
                      field("name", &CustomLayout::name),
                      field("display", &CustomLayout::display),
                      field("zones", &CustomLayout::zones),
                      field("gap", &CustomLayout::gap),
                      field("margin", &CustomLayout::margin),
                      field("useForDrag", &CustomLayout::useForDrag)};
}

constexpr auto fieldsOf(Tag<PlacementRule>) {
    return std::tuple{field("id", &PlacementRule::id),
                      field("bundle", &PlacementRule::bundle),
                      field("titleContains", &PlacementRule::titleContains),
                      field("display", &PlacementRule::display),
                      field("region", &PlacementRule::region),
                      field("floating", &PlacementRule::floating),
                      field("excluded", &PlacementRule::excluded),
                      field("enabled", &PlacementRule::enabled)};
}

constexpr auto fieldsOf(Tag<WindowAssignment>) {
    return std::tuple{field("bundle", &WindowAssignment::bundle), field("title", &WindowAssignment::title),
                      field("identifier", &WindowAssignment::identifier),
                      field("display", &WindowAssignment::display), field("frame", &WindowAssignment::frame)};
}

constexpr auto fieldsOf(Tag<SavedGroup>) {
    return std::tuple{field("id", &SavedGroup::id), field("name", &SavedGroup::name),
                      field("windows", &SavedGroup::windows)};
}

constexpr auto fieldsOf(Tag<DisplayInfo>) {
    return std::tuple{field("id", &DisplayInfo::id), field("name", &DisplayInfo::name),
                      field("bounds", &DisplayInfo::bounds), field("usable", &DisplayInfo::usable),
                      field("isPrimary", &DisplayInfo::isPrimary)};
}

constexpr auto fieldsOf(Tag<Workspace>) {
    return std::tuple{field("id", &Workspace::id),
                      field("name", &Workspace::name),
                      field("layout", &Workspace::layout),
                      field("displayLayouts", &Workspace::displayLayouts),
                      field("assignments", &Workspace::assignments),
                      field("displays", &Workspace::displays),
                      field("launchMissing", &Workspace::launchMissing)};
}

constexpr auto fieldsOf(Tag<Shortcut>) {
    return std::tuple{field("key", &Shortcut::key), field("modifiers", &Shortcut::modifiers),
                      field("label", &Shortcut::label)};
}

// Every key of the settings record; no other key of its object is read.
constexpr auto fieldsOf(Tag<Preferences>) {
    using P = Preferences;
    return std::tuple{field("showMenu", &P::showMenu),
                      field("showDock", &P::showDock),
                      field("startTiling", &P::startTiling),
                      field("restoreAtLaunch", &P::restoreAtLaunch),
                      field("dragEnabled", &P::dragEnabled),
                      field("thirds", &P::thirds),
                      field("customDrag", &P::customDrag),
                      field("dragModifier", &P::dragModifier),
                      field("threshold", &P::threshold),
                      field("sensitivity", &P::sensitivity),
                      field("opacity", &P::opacity),
                      field("animate", &P::animate),
                      field("activationDelay", &P::activationDelay),
                      field("overlayTint", &P::overlayTint),
                      field("appearance", &P::appearance),
                      field("layout", &P::layout),
                      field("displayLayouts", &P::displayLayouts),
                      field("gap", &P::gap),
                      field("margin", &P::margin),
                      field("ratio", &P::ratio),
                      field("excluded", &P::excluded),
                      field("floating", &P::floating),
                      field("floatingWindows", &P::floatingWindows),
                      field("rules", &P::rules),
                      field("layouts", &P::layouts),
                      field("workspaces", &P::workspaces),
                      field("namedGroups", &P::namedGroups),
                      field("defaultWorkspace", &P::defaultWorkspace),
                      field("shortcuts", &P::shortcuts),
                      field("stackPreviews", &P::stackPreviews),
                      field("previewDelay", &P::previewDelay),
                      field("previewSize", &P::previewSize),
                      field("stackReveal", &P::stackReveal),
                      field("offeredDefaults", &P::offeredDefaults)};
}

// A record written and read through its table of fields.
template <typename T>
concept Record = requires {
    fieldsOf(Tag<T>{});
};

// Calls `each` with every field of the record's table.
template <Record T, typename Each>
void forEachField(Each&& each) {
    std::apply([&](const auto&... field) { (each(field), ...); }, fieldsOf(Tag<T>{}));
}

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

    Ordered value(bool flag) { return flag; }
    Ordered value(std::uint32_t number) { return number; }
    Ordered value(const std::string& text) { return text; }
    Ordered value(const UUID& id) { return id.uuidString(); }

    Ordered value(double number) {
        // JSON has no form for these; the library would write null, which reads back as a
        // different value, so the whole write fails instead.
        if (!std::isfinite(number))
            fail("is not a finite number");
        return number;
    }

    Ordered value(const Rect& rect) {
        Ordered origin = Ordered::array({value(rect.origin.x), value(rect.origin.y)});
        Ordered size = Ordered::array({value(rect.size.width), value(rect.size.height)});
        return Ordered::array({std::move(origin), std::move(size)});
    }

    template <RawEnum E>
    Ordered value(E choice) {
        return std::string(rawValue(choice));
    }

    template <typename T>
    Ordered value(const std::vector<T>& list) {
        Ordered array = Ordered::array();
        for (std::size_t i = 0; i < list.size(); ++i) {
            path_.push_back({{}, i});
            array.push_back(value(list[i]));
            path_.pop_back();
        }
        return array;
    }

    template <typename T>
    Ordered value(const std::map<std::string, T>& map) {
        Ordered object = Ordered::object();
        for (const auto& [key, item] : map)
            put(object, key, item);
        return object;
    }

    template <Record T>
    Ordered value(const T& record) {
        Ordered object = Ordered::object();
        forEachField<T>([&](const auto& field) { put(object, field.key, record.*field.member); });
        return object;
    }

private:
    // Where the writer is, so a failure can name the field: a key, or an index when key is empty.
    struct Step {
        std::string_view key;
        std::size_t index = 0;
    };

    template <typename T>
    void put(Ordered& object, std::string_view key, const T& item) {
        path_.push_back({key});
        object[std::string(key)] = value(item);
        path_.pop_back();
    }

    // Absent optionals are left out, never written as null.
    template <typename T>
    void put(Ordered& object, std::string_view key, const std::optional<T>& item) {
        if (item)
            put(object, key, *item);
    }

    void fail(std::string_view why) {
        if (failed())
            return;
        std::string where;
        for (const Step& step : path_) {
            if (step.key.empty()) {
                where += "[" + std::to_string(step.index) + "]";
            } else {
                if (!where.empty())
                    where += ".";
                where += step.key;
            }
        }
        failure_ = (where.empty() ? std::string("value") : where) + " " + std::string(why);
    }

    std::vector<Step> path_;
    std::string failure_;
};

// Window titles come from other programs and may hold bytes that are not UTF-8; replacing them
// keeps one bad title from making every later save fail.
std::string dump(const Ordered& json) {
    return json.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

std::string dumpSortedPretty(const Ordered& json) {
    const Json sorted = json; // std::map-backed objects: keys ascending at every depth
    return sorted.dump(2, ' ', false, Json::error_handler_t::replace);
}

// ---------------------------------------------------------------------------------------------
// Reading: every reader answers none for a value it cannot take whole.

template <typename T>
std::optional<T> read(const Json& json);

std::optional<bool> readValue(const Json& json, Tag<bool>) {
    if (!json.is_boolean())
        return std::nullopt;
    return json.get<bool>();
}

std::optional<double> readValue(const Json& json, Tag<double>) {
    if (!json.is_number())
        return std::nullopt;
    const double number = json.get<double>();
    // Keeps non-finite numbers out of the settings, where they would make every later save fail.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<std::uint32_t> readValue(const Json& json, Tag<std::uint32_t>) {
    // Only whole numbers written as integers: 1.5, 35.0 and true are refused.
    constexpr auto max = std::numeric_limits<std::uint32_t>::max();
    if (json.is_number_unsigned()) {
        const auto number = json.get<std::uint64_t>();
        if (number > max)
            return std::nullopt;
        return static_cast<std::uint32_t>(number);
    }
    if (json.is_number_integer()) {
        const auto number = json.get<std::int64_t>();
        if (number < 0 || number > static_cast<std::int64_t>(max))
            return std::nullopt;
        return static_cast<std::uint32_t>(number);
    }
    return std::nullopt;
}

std::optional<std::string> readValue(const Json& json, Tag<std::string>) {
    if (!json.is_string())
        return std::nullopt;
    return json.get_ref<const std::string&>();
}

std::optional<UUID> readValue(const Json& json, Tag<UUID>) {
    if (!json.is_string())
        return std::nullopt;
    return UUID::parse(json.get_ref<const std::string&>());
}

// [[x, y], [width, height]], exactly two numbers in each.
std::optional<Rect> readValue(const Json& json, Tag<Rect>) {
    if (!json.is_array() || json.size() != 2)
        return std::nullopt;
    const Json& origin = json[0];
    const Json& size = json[1];
    if (!origin.is_array() || origin.size() != 2 || !size.is_array() || size.size() != 2)
        return std::nullopt;
    const auto x = readValue(origin[0], Tag<double>{});
    const auto y = readValue(origin[1], Tag<double>{});
    const auto width = readValue(size[0], Tag<double>{});
    const auto height = readValue(size[1], Tag<double>{});
    if (!x || !y || !width || !height)
        return std::nullopt;
    return Rect(*x, *y, *width, *height);
}

template <RawEnum E>
std::optional<E> readValue(const Json& json, Tag<E>) {
    if (!json.is_string())
        return std::nullopt;
    return fromRawValue<E>(json.get_ref<const std::string&>());
}

// A list is read whole: one element that fails fails the list.
template <typename T>
std::optional<std::vector<T>> readValue(const Json& json, Tag<std::vector<T>>) {
    if (!json.is_array())
        return std::nullopt;
    std::vector<T> list;
    list.reserve(json.size());
    for (const Json& element : json) {
        auto item = read<T>(element);
        if (!item)
            return std::nullopt;
        list.push_back(std::move(*item));
    }
    return list;
}

template <typename T>
std::optional<std::map<std::string, T>> readValue(const Json& json, Tag<std::map<std::string, T>>) {
    if (!json.is_object())
        return std::nullopt;
    std::map<std::string, T> map;
    for (const auto& [key, element] : json.items()) {
        auto item = read<T>(element);
        if (!item)
            return std::nullopt;
        map.emplace(key, std::move(*item));
    }
    return map;
}

// A required key: missing and null both fail.
template <typename T>
std::optional<T> readKey(const Json& object, const char* key, Tag<T>) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return read<T>(*found);
}

// An optional key: missing or null is absent (the outer value); a present value must read.
// The inner none means the record fails.
template <typename T>
std::optional<std::optional<T>> readKey(const Json& object, const char* key, Tag<std::optional<T>>) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::optional<T>{};
    auto item = read<T>(*found);
    if (!item)
        return std::nullopt;
    return std::optional<T>{std::move(*item)};
}

template <typename R, typename M>
M memberType(Field<R, M>);

// The record from every one of its fields, or none when one is missing. Built whole rather than field
// by field into a default record, whose defaults may cost something (a fresh random id).
template <typename T, typename... Values>
std::optional<T> whole(std::optional<Values>... values) {
    if (!(values && ...))
        return std::nullopt;
    return T{std::move(*values)...};
}

// A saved record is read strictly: every required key and every present optional one must read.
template <Record T>
requires(!std::is_same_v<T, Preferences>) std::optional<T> readValue(const Json& json, Tag<T>) {
    if (!json.is_object())
        return std::nullopt;
    return std::apply(
        [&](const auto&... field) {
            return whole<T>(readKey(json, field.key, Tag<decltype(memberType(field))>{})...);
        },
        fieldsOf(Tag<T>{}));
}

template <typename T>
std::optional<T> read(const Json& json) {
    return readValue(json, Tag<T>{});
}

// One key of the settings record, read on its own: a value that cannot be read keeps the field's
// default. For an optional field null means absent.
template <typename T>
void readField(const Json& json, T& field) {
    if (auto item = read<T>(json))
        field = std::move(*item);
}

template <typename T>
void readField(const Json& json, std::optional<T>& field) {
    if (json.is_null())
        field.reset();
    else if (auto item = read<T>(json))
        field = std::move(*item);
}

constexpr auto preferenceKeys =
    std::apply([](const auto&... field) { return std::array{std::string_view(field.key)...}; },
               fieldsOf(Tag<Preferences>{}));

bool isPreferenceKey(std::string_view key) {
    return std::find(preferenceKeys.begin(), preferenceKeys.end(), key) != preferenceKeys.end();
}

std::optional<Preferences> readPreferences(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    Preferences p;
    // A record without a readable list counts as one that was offered exactly the original
    // default bindings, so start-up offers every newer default once.
    p.offeredDefaults = ShortcutAction::originalDefaultIDs();
    forEachField<Preferences>([&](const auto& field) {
        const auto found = json.find(field.key);
        if (found != json.end())
            readField(*found, p.*field.member);
    });
    return p;
}

// What a text holds, so that parsing can skip the values under keys nobody reads instead of
// building them: a huge value under an unknown key then costs time to scan, never memory.
enum class Shape {
    record,      // a saved record or a list of them: every key is built
    preferences, // the settings record: only its own keys
    envelope,    // "version" and "preferences", and in the latter only the settings record's keys
};

// Builds the JSON value from the parser's events, leaving out the values of unread keys.
// (The library's own filtering parser rescans a container after each member, which is quadratic.)
class Builder {
public:
    Builder(Json& root, Shape shape) : root_(root), shape_(shape) {}

    bool failed() const { return failed_; }

    bool null() { return scalar(nullptr); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(Json::number_integer_t value) { return scalar(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return scalar(value); }
    bool string(Json::string_t& value) { return scalar(std::move(value)); }
    bool binary(Json::binary_t&) { return false; } // JSON text has none

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& key) {
        if (skipped_ > 0)
            return true;
        if (!wanted(key)) {
            skipNext_ = true;
            return true;
        }
        slot_ = &(*open_.back())[key];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const Json::exception&) {
        failed_ = true;
        return false;
    }

private:
    // Whether a key of the innermost open object is read by anyone.
    bool wanted(const std::string& key) const {
        const std::size_t depth = open_.size();
        if (shape_ == Shape::envelope && depth == 1)
            return key == "version" || key == "preferences";
        const std::size_t preferencesDepth = shape_ == Shape::envelope      ? 2
                                             : shape_ == Shape::preferences ? 1
                                                                            : 0;
        return depth != preferencesDepth || isPreferenceKey(key);
    }

    // True when the value now starting is left out.
    bool skipping() {
        if (skipped_ > 0)
            return true;
        if (!skipNext_)
            return false;
        skipNext_ = false;
        return true;
    }

    Json* place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    template <typename V>
    bool scalar(V&& value) {
        if (!skipping())
            place(Json(std::forward<V>(value)));
        return true;
    }

    bool open(Json::value_t type) {
        if (skipping())
            ++skipped_;
        else
            open_.push_back(place(Json(type)));
        return true;
    }

    bool close() {
        if (skipped_ > 0)
            --skipped_;
        else
            open_.pop_back();
        return true;
    }

    Json& root_;
    Shape shape_;
    std::vector<Json*> open_; // the containers being built, innermost last
    Json* slot_ = nullptr;    // the member of the innermost object whose value comes next
    bool skipNext_ = false;
    std::size_t skipped_ = 0; // depth inside a value being left out
    bool failed_ = false;
};

std::optional<Json> parse(std::string_view text, Shape shape) {
    // JSON text never holds a raw NUL, but the parser takes one for the end of the input and would
    // accept whatever follows it.
    if (text.size() > maximumTextSize || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    Json json;
    Builder builder(json, shape);
    if (!Json::sax_parse(text.begin(), text.end(), &builder) || builder.failed())
        return std::nullopt;
    return json;
}

template <typename T>
std::optional<T> readTop(const Json& json) {
    if constexpr (std::is_same_v<T, Preferences>)
        return readPreferences(json);
    else
        return read<T>(json);
}

// `build` makes the JSON through the writer, which records the first field that cannot be written.
template <typename Build>
Encoded encodeWith(Build build, std::string (*format)(const Ordered&)) {
    try {
        Writer writer;
        const Ordered json = build(writer);
        if (writer.failed())
            return {std::nullopt, writer.failure()};
        return {format(json), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, std::string("could not be written: ") + error.what()};
    } catch (...) {
        return {std::nullopt, "could not be written"};
    }
}

} // namespace

template <typename T>
Encoded encode(const T& value) {
    return encodeWith([&](Writer& writer) { return writer.value(value); }, dump);
}

template <typename T>
std::optional<T> decode(std::string_view json) {
    try {
        const auto parsed = parse(json, std::is_same_v<T, Preferences> ? Shape::preferences : Shape::record);
        if (!parsed)
            return std::nullopt;
        return readTop<T>(*parsed);
    } catch (...) {
        return std::nullopt;
    }
}

Encoded encodeEnvelope(const Preferences& preferences, EnvelopeStyle style) {
    const auto build = [&](Writer& writer) {
        Ordered envelope = Ordered::object();
        envelope["version"] = 1;
        envelope["preferences"] = writer.value(preferences);
        return envelope;
    };
    return encodeWith(build, style == EnvelopeStyle::compact ? dump : dumpSortedPretty);
}

std::optional<Preferences> decodeEnvelope(std::string_view bytes) {
    try {
        const auto parsed = parse(bytes, Shape::envelope);
        if (!parsed || !parsed->is_object())
            return std::nullopt;
        const auto version = parsed->find("version");
        if (version == parsed->end() || !version->is_number_integer() || *version != 1)
            return std::nullopt;
        const auto preferences = parsed->find("preferences");
        if (preferences == parsed->end() || !preferences->is_object())
            return std::nullopt;
        return readPreferences(*preferences);
    } catch (...) {
        return std::nullopt;
    }
}

#define QUILLMAR_STORED(T)                                                                                   \
    template Encoded encode<T>(const T&);                                                                    \
    template std::optional<T> decode<T>(std::string_view);

QUILLMAR_STORED(Preferences)
QUILLMAR_STORED(Zone)
QUILLMAR_STORED(CustomLayout)
QUILLMAR_STORED(PlacementRule)
QUILLMAR_STORED(WindowAssignment)
QUILLMAR_STORED(SavedGroup)
QUILLMAR_STORED(DisplayInfo)
QUILLMAR_STORED(Workspace)
QUILLMAR_STORED(Shortcut)
QUILLMAR_STORED(std::vector<Zone>)
QUILLMAR_STORED(std::vector<CustomLayout>)
QUILLMAR_STORED(std::vector<PlacementRule>)
QUILLMAR_STORED(std::vector<WindowAssignment>)
QUILLMAR_STORED(std::vector<SavedGroup>)
QUILLMAR_STORED(std::vector<DisplayInfo>)
QUILLMAR_STORED(std::vector<Workspace>)

#undef QUILLMAR_STORED

} // namespace quillmar::StoredForm
