#include "models/StoredForm.hpp"

#include "models/RawEnum.hpp"
#include "models/ShortcutAction.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace quillmar::StoredForm {

namespace {

// Written objects keep the order keys are handed over in; parsed ones are looked up by key.
using Ordered = nlohmann::ordered_json;
using Json = nlohmann::json;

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

    Ordered value(const Zone& zone) {
        Ordered object = Ordered::object();
        put(object, "id", zone.id);
        put(object, "rect", zone.rect);
        return object;
    }

    Ordered value(const CustomLayout& layout) {
        Ordered object = Ordered::object();
        put(object, "id", layout.id);
        put(object, "name", layout.name);
        putOptional(object, "display", layout.display);
        put(object, "zones", layout.zones);
        put(object, "gap", layout.gap);
        put(object, "margin", layout.margin);
        putOptional(object, "useForDrag", layout.useForDrag);
        return object;
    }

    Ordered value(const PlacementRule& rule) {
        Ordered object = Ordered::object();
        put(object, "id", rule.id);
        put(object, "bundle", rule.bundle);
        put(object, "titleContains", rule.titleContains);
        putOptional(object, "display", rule.display);
        putOptional(object, "region", rule.region);
        put(object, "floating", rule.floating);
        put(object, "excluded", rule.excluded);
        put(object, "enabled", rule.enabled);
        return object;
    }

    Ordered value(const WindowAssignment& assignment) {
        Ordered object = Ordered::object();
        put(object, "bundle", assignment.bundle);
        put(object, "title", assignment.title);
        putOptional(object, "identifier", assignment.identifier);
        put(object, "display", assignment.display);
        put(object, "frame", assignment.frame);
        return object;
    }

    Ordered value(const SavedGroup& group) {
        Ordered object = Ordered::object();
        put(object, "id", group.id);
        put(object, "name", group.name);
        put(object, "windows", group.windows);
        return object;
    }

    Ordered value(const DisplayInfo& display) {
        Ordered object = Ordered::object();
        put(object, "id", display.id);
        put(object, "name", display.name);
        put(object, "bounds", display.bounds);
        put(object, "usable", display.usable);
        put(object, "isPrimary", display.isPrimary);
        return object;
    }

    Ordered value(const Workspace& workspace) {
        Ordered object = Ordered::object();
        put(object, "id", workspace.id);
        put(object, "name", workspace.name);
        put(object, "layout", workspace.layout);
        putOptional(object, "displayLayouts", workspace.displayLayouts);
        put(object, "assignments", workspace.assignments);
        put(object, "displays", workspace.displays);
        put(object, "launchMissing", workspace.launchMissing);
        return object;
    }

    Ordered value(const Shortcut& shortcut) {
        Ordered object = Ordered::object();
        put(object, "key", shortcut.key);
        put(object, "modifiers", shortcut.modifiers);
        put(object, "label", shortcut.label);
        return object;
    }

    Ordered value(const Preferences& p) {
        Ordered object = Ordered::object();
        put(object, "showMenu", p.showMenu);
        put(object, "showDock", p.showDock);
        put(object, "startTiling", p.startTiling);
        put(object, "restoreAtLaunch", p.restoreAtLaunch);
        put(object, "dragEnabled", p.dragEnabled);
        put(object, "thirds", p.thirds);
        put(object, "customDrag", p.customDrag);
        put(object, "dragModifier", p.dragModifier);
        put(object, "threshold", p.threshold);
        put(object, "sensitivity", p.sensitivity);
        put(object, "opacity", p.opacity);
        put(object, "animate", p.animate);
        put(object, "activationDelay", p.activationDelay);
        put(object, "overlayTint", p.overlayTint);
        put(object, "appearance", p.appearance);
        put(object, "layout", p.layout);
        put(object, "displayLayouts", p.displayLayouts);
        put(object, "gap", p.gap);
        put(object, "margin", p.margin);
        put(object, "ratio", p.ratio);
        put(object, "excluded", p.excluded);
        put(object, "floating", p.floating);
        put(object, "floatingWindows", p.floatingWindows);
        put(object, "rules", p.rules);
        put(object, "layouts", p.layouts);
        put(object, "workspaces", p.workspaces);
        putOptional(object, "namedGroups", p.namedGroups);
        putOptional(object, "defaultWorkspace", p.defaultWorkspace);
        put(object, "shortcuts", p.shortcuts);
        put(object, "stackPreviews", p.stackPreviews);
        put(object, "previewDelay", p.previewDelay);
        put(object, "previewSize", p.previewSize);
        put(object, "stackReveal", p.stackReveal);
        put(object, "offeredDefaults", p.offeredDefaults);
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
    void putOptional(Ordered& object, std::string_view key, const std::optional<T>& item) {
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
struct Tag {};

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
std::optional<T> requiredKey(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return read<T>(*found);
}

// An optional key: missing or null is absent (the outer value); a present value must read.
// The inner none means the record fails.
template <typename T>
std::optional<std::optional<T>> optionalKey(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::optional<T>{};
    auto item = read<T>(*found);
    if (!item)
        return std::nullopt;
    return std::optional<T>{std::move(*item)};
}

std::optional<Zone> readValue(const Json& json, Tag<Zone>) {
    if (!json.is_object())
        return std::nullopt;
    auto id = requiredKey<UUID>(json, "id");
    auto rect = requiredKey<Rect>(json, "rect");
    if (!id || !rect)
        return std::nullopt;
    return Zone{*id, *rect};
}

std::optional<CustomLayout> readValue(const Json& json, Tag<CustomLayout>) {
    if (!json.is_object())
        return std::nullopt;
    auto id = requiredKey<UUID>(json, "id");
    auto name = requiredKey<std::string>(json, "name");
    auto display = optionalKey<std::string>(json, "display");
    auto zones = requiredKey<std::vector<Zone>>(json, "zones");
    auto gap = requiredKey<double>(json, "gap");
    auto margin = requiredKey<double>(json, "margin");
    auto useForDrag = optionalKey<bool>(json, "useForDrag");
    if (!id || !name || !display || !zones || !gap || !margin || !useForDrag)
        return std::nullopt;
    return CustomLayout{*id,  std::move(*name), std::move(*display), std::move(*zones),
                        *gap, *margin,          *useForDrag};
}

std::optional<PlacementRule> readValue(const Json& json, Tag<PlacementRule>) {
    if (!json.is_object())
        return std::nullopt;
    auto id = requiredKey<UUID>(json, "id");
    auto bundle = requiredKey<std::string>(json, "bundle");
    auto titleContains = requiredKey<std::string>(json, "titleContains");
    auto display = optionalKey<std::string>(json, "display");
    auto region = optionalKey<Snap>(json, "region");
    auto floating = requiredKey<bool>(json, "floating");
    auto excluded = requiredKey<bool>(json, "excluded");
    auto enabled = requiredKey<bool>(json, "enabled");
    if (!id || !bundle || !titleContains || !display || !region || !floating || !excluded || !enabled)
        return std::nullopt;
    return PlacementRule{*id,
                         std::move(*bundle),
                         std::move(*titleContains),
                         std::move(*display),
                         *region,
                         *floating,
                         *excluded,
                         *enabled};
}

std::optional<WindowAssignment> readValue(const Json& json, Tag<WindowAssignment>) {
    if (!json.is_object())
        return std::nullopt;
    auto bundle = requiredKey<std::string>(json, "bundle");
    auto title = requiredKey<std::string>(json, "title");
    auto identifier = optionalKey<std::string>(json, "identifier");
    auto display = requiredKey<std::string>(json, "display");
    auto frame = requiredKey<Rect>(json, "frame");
    if (!bundle || !title || !identifier || !display || !frame)
        return std::nullopt;
    return WindowAssignment{std::move(*bundle), std::move(*title), std::move(*identifier),
                            std::move(*display), *frame};
}

std::optional<SavedGroup> readValue(const Json& json, Tag<SavedGroup>) {
    if (!json.is_object())
        return std::nullopt;
    auto id = requiredKey<UUID>(json, "id");
    auto name = requiredKey<std::string>(json, "name");
    auto windows = requiredKey<std::vector<WindowAssignment>>(json, "windows");
    if (!id || !name || !windows)
        return std::nullopt;
    return SavedGroup{*id, std::move(*name), std::move(*windows)};
}

std::optional<DisplayInfo> readValue(const Json& json, Tag<DisplayInfo>) {
    if (!json.is_object())
        return std::nullopt;
    auto id = requiredKey<std::string>(json, "id");
    auto name = requiredKey<std::string>(json, "name");
    auto bounds = requiredKey<Rect>(json, "bounds");
    auto usable = requiredKey<Rect>(json, "usable");
    auto isPrimary = requiredKey<bool>(json, "isPrimary");
    if (!id || !name || !bounds || !usable || !isPrimary)
        return std::nullopt;
    return DisplayInfo{std::move(*id), std::move(*name), *bounds, *usable, *isPrimary};
}

std::optional<Workspace> readValue(const Json& json, Tag<Workspace>) {
    if (!json.is_object())
        return std::nullopt;
    auto id = requiredKey<UUID>(json, "id");
    auto name = requiredKey<std::string>(json, "name");
    auto layout = requiredKey<Tiling>(json, "layout");
    auto displayLayouts = optionalKey<std::map<std::string, Tiling>>(json, "displayLayouts");
    auto assignments = requiredKey<std::vector<WindowAssignment>>(json, "assignments");
    auto displays = requiredKey<std::vector<DisplayInfo>>(json, "displays");
    auto launchMissing = requiredKey<bool>(json, "launchMissing");
    if (!id || !name || !layout || !displayLayouts || !assignments || !displays || !launchMissing)
        return std::nullopt;
    return Workspace{*id,
                     std::move(*name),
                     *layout,
                     std::move(*displayLayouts),
                     std::move(*assignments),
                     std::move(*displays),
                     *launchMissing};
}

std::optional<Shortcut> readValue(const Json& json, Tag<Shortcut>) {
    if (!json.is_object())
        return std::nullopt;
    auto key = requiredKey<std::uint32_t>(json, "key");
    auto modifiers = requiredKey<std::uint32_t>(json, "modifiers");
    auto label = requiredKey<std::string>(json, "label");
    if (!key || !modifiers || !label)
        return std::nullopt;
    return Shortcut{*key, *modifiers, std::move(*label)};
}

template <typename T>
std::optional<T> read(const Json& json) {
    return readValue(json, Tag<T>{});
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// One key of the settings record, read on its own: a value that cannot be read keeps the field's
// default. For an optional field null means absent.
template <auto member>
void readField(const Json& json, Preferences& p) {
    auto& field = p.*member;
    using Field = std::remove_cvref_t<decltype(field)>;
    if constexpr (IsOptional<Field>::value) {
        if (json.is_null()) {
            field.reset();
            return;
        }
        if (auto item = read<typename Field::value_type>(json))
            field = std::move(*item);
    } else {
        if (auto item = read<Field>(json))
            field = std::move(*item);
    }
}

struct PreferenceKey {
    std::string_view key;
    void (*read)(const Json&, Preferences&);
};

#define QUILLMAR_KEY(name)                                                                                   \
    PreferenceKey {                                                                                          \
#name, readField < &Preferences::name>                                                               \
    }

// Every key of the settings record; no other key of its object is read.
constexpr PreferenceKey preferenceKeys[] = {
    QUILLMAR_KEY(showMenu),         QUILLMAR_KEY(showDock),        QUILLMAR_KEY(startTiling),
    QUILLMAR_KEY(restoreAtLaunch),  QUILLMAR_KEY(dragEnabled),     QUILLMAR_KEY(thirds),
    QUILLMAR_KEY(customDrag),       QUILLMAR_KEY(dragModifier),    QUILLMAR_KEY(threshold),
    QUILLMAR_KEY(sensitivity),      QUILLMAR_KEY(opacity),         QUILLMAR_KEY(animate),
    QUILLMAR_KEY(activationDelay),  QUILLMAR_KEY(overlayTint),     QUILLMAR_KEY(appearance),
    QUILLMAR_KEY(layout),           QUILLMAR_KEY(displayLayouts),  QUILLMAR_KEY(gap),
    QUILLMAR_KEY(margin),           QUILLMAR_KEY(ratio),           QUILLMAR_KEY(excluded),
    QUILLMAR_KEY(floating),         QUILLMAR_KEY(floatingWindows), QUILLMAR_KEY(rules),
    QUILLMAR_KEY(layouts),          QUILLMAR_KEY(workspaces),      QUILLMAR_KEY(namedGroups),
    QUILLMAR_KEY(defaultWorkspace), QUILLMAR_KEY(shortcuts),       QUILLMAR_KEY(stackPreviews),
    QUILLMAR_KEY(previewDelay),     QUILLMAR_KEY(previewSize),     QUILLMAR_KEY(stackReveal),
    QUILLMAR_KEY(offeredDefaults),
};

#undef QUILLMAR_KEY

bool isPreferenceKey(std::string_view key) {
    return std::any_of(std::begin(preferenceKeys), std::end(preferenceKeys),
                       [&](const PreferenceKey& known) { return known.key == key; });
}

std::optional<Preferences> readPreferences(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    Preferences p;
    // A record without a readable list counts as one that was offered exactly the original
    // default bindings, so start-up offers every newer default once.
    p.offeredDefaults = ShortcutAction::originalDefaultIDs();
    for (const PreferenceKey& known : preferenceKeys) {
        const auto found = json.find(known.key);
        if (found != json.end())
            known.read(*found, p);
    }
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
