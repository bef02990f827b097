/*
 * Drives a settings store against in-memory defaults and a recording log, and checks what it
 * returns, what it leaves under which key and what it reports. A Preferences record goes through
 * save into a JSON envelope under the main key and comes back through load; unreadable bytes give
 * defaults plus a copy under the backup key. Export and import use the same envelope without
 * touching storage. With background writing, a flush or the end of the store has to come before
 * another store can be expected to see the record.
 */
#include "services/SettingsStore.hpp"

#include "models/SampleSettings.hpp"
#include "models/ShortcutAction.hpp"
#include "platform/MemoryUserDefaults.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <new>

namespace quillmar {
namespace {

using namespace std::string_literals;

const std::string mainKey(SettingsStore::key);
const std::string backupKey(SettingsStore::backupKey);

// What reading an envelope yields when it names no offered defaults: the plain defaults with the
// original default IDs filled in. Loading nothing, or unreadable bytes, gives Preferences()
// without that step, so the two expectations are not interchangeable.
Preferences defaultsAsRead() {
    Preferences p;
    p.offeredDefaults = ShortcutAction::originalDefaultIDs();
    return p;
}

struct SettingsStoreTest : ::testing::Test {
    MemoryUserDefaults defaults;
    MemoryLog log;
    SettingsStore store{defaults, log};
};

TEST_F(SettingsStoreTest, FirstStartLoadsTheDefaultsAndWritesNothing) {
    EXPECT_EQ(store.load(), Preferences());
    EXPECT_TRUE(defaults.values().empty());
}

TEST_F(SettingsStoreTest, SavedSettingsLoadBackAsACompactVersionOneEnvelope) {
    const Preferences sample = testing::sampleSettings();
    store.save(sample);
    EXPECT_EQ(defaults.values().size(), 1u);
    const std::string stored = defaults.data(mainKey).value();
    // rfind with position 0 can match at the start alone, so this is a prefix test. Version comes
    // first here, while the sorted export puts preferences first.
    EXPECT_EQ(stored.rfind(R"({"version":1,"preferences":{"showMenu":false,)", 0), 0u);
    EXPECT_EQ(stored.find('\n'), std::string::npos);
    EXPECT_EQ(store.load(), sample);
}

// Every stored value the store cannot read: defaults, and the bytes kept byte for byte.
TEST_F(SettingsStoreTest, UnreadableStoredSettingsLoadAsDefaultsAndAreBackedUp) {
    // The huge version is 2^64 + 1, which would pass as 1 if it were cut to 64 bits, and 1e400
    // lies past the largest double, about 1.8e308. Bytes containing NUL are built with a length or
    // the s suffix, since a plain char pointer would end at the first NUL.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty", ""},
        {"not JSON", "settings=1"},
        {"truncated", R"({"version":1,"preferences":{"gap":3)"},
        {"binary", std::string("\x00\xff\xfe{", 4)},
        {"array", "[1]"},
        {"version 2", R"({"version":2,"preferences":{}})"},
        {"version 0", R"({"version":0,"preferences":{}})"},
        {"version as text", R"({"version":"1","preferences":{}})"},
        {"version 1.0", R"({"version":1.0,"preferences":{}})"},
        {"version true", R"({"version":true,"preferences":{}})"},
        {"version huge", R"({"version":18446744073709551617,"preferences":{}})"},
        {"no version", R"({"preferences":{}})"},
        {"no preferences", R"({"version":1})"},
        {"preferences null", R"({"version":1,"preferences":null})"},
        {"preferences as an array", R"({"version":1,"preferences":[]})"},
        {"number beyond a Double", R"({"version":1,"preferences":{"gap":1e400}})"},
        {"invalid UTF-8 inside a string", "{\"version\":1,\"preferences\":{\"overlayTint\":\"\xc3\x28\"}}"},
        {"deeply nested", std::string(20000, '[') + std::string(20000, ']')},
        {"deeply nested inside the settings",
         R"({"version":1,"preferences":{"x":)" + std::string(20000, '[') + "}}"},
        {"trailing garbage", R"({"version":1,"preferences":{}} x)"},
        {"NUL after the envelope", "{\"version\":1,\"preferences\":{}}\0garbage"s},
        {"NUL inside the settings", "{\"version\":1,\"preferences\":{\"gap\":3\0}}"s},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        MemoryUserDefaults stored;
        MemoryLog diagnostics;
        SettingsStore unreadable(stored, diagnostics);
        stored.setData(mainKey, bytes);
        EXPECT_EQ(unreadable.load(), Preferences());
        EXPECT_EQ(stored.data(backupKey), bytes);
        EXPECT_EQ(stored.data(mainKey), bytes); // left in place until the next save
        EXPECT_EQ(diagnostics.lines.size(), 1u);
    }
}

// An earlier backup of other bytes may be the only copy of something the user had: it is kept beside the
// new one, once.
TEST_F(SettingsStoreTest, UnreadableSettingsAreBackedUpAgainUntilASaveReplacesThem) {
    defaults.setData(backupKey, "older backup");
    defaults.setData(mainKey, "not json");
    EXPECT_EQ(store.load(), Preferences());
    EXPECT_EQ(defaults.data(backupKey), "not json");
    EXPECT_EQ(store.load(), Preferences());
    EXPECT_EQ(defaults.data(backupKey), "not json");
    EXPECT_EQ(defaults.data(backupKey + "-2"), "older backup");
    // The three values are the main key, the backup with the same bytes, and "-2" with the older
    // backup. The second load met a backup equal to the stored bytes and added nothing.
    EXPECT_EQ(defaults.values().size(), 3u);

    const Preferences sample = testing::sampleSettings();
    store.save(sample);
    defaults.setData(backupKey, "kept");
    EXPECT_EQ(store.load(), sample);
    EXPECT_EQ(defaults.data(backupKey), "kept");
}

TEST_F(SettingsStoreTest, ReadableEnvelopesAreReadKeyByKeyWithoutBackup) {
    const std::vector<std::pair<std::string, Preferences>> cases{
        {R"({"version":1,"preferences":{}})", defaultsAsRead()},
        {R"({"preferences":{"gap":"wide","margin":2},"version":1,"exportedBy":"someone"})",
         [] {
             // A gap of the wrong type falls back to its default, margin is taken, the unknown
             // exportedBy is ignored, and preferences may come before version. One bad value costs
             // that value and not the whole record.
             auto p = defaultsAsRead();
             p.margin = 2;
             return p;
         }()},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        defaults.setData(mainKey, bytes);
        EXPECT_EQ(store.load(), expected);
        // Default values could also come from giving up on the bytes; the absent backup tells the
        // two apart.
        EXPECT_EQ(defaults.data(backupKey), std::nullopt);
        EXPECT_EQ(store.importData(bytes), expected);
    }
}

TEST_F(SettingsStoreTest, ASaveThatCannotBeEncodedWritesNothingAndLogsWhy) {
    const Preferences sample = testing::sampleSettings();
    store.save(sample);
    Preferences broken = sample;
    // JSON has no form for NaN, so encoding has to fail before anything is written, and the
    // earlier record must still load unchanged.
    broken.ratio = std::nan("");
    store.save(broken);
    EXPECT_EQ(store.load(), sample);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].message, "Settings not saved: ratio is not a finite number");
    EXPECT_EQ(store.exportData(broken), std::nullopt);
}

// A store that refuses every write and can fail a read the way running out of memory does.
struct FailingDefaults : UserDefaults {
    bool outOfMemory = false;
    Stored read(std::string_view) const override {
        if (outOfMemory)
            throw std::bad_alloc();
        return {};
    }
    bool setData(std::string_view, std::string_view) override { return false; }
    bool moveData(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> keepData(std::string_view, std::string_view) override { return std::nullopt; }
};

// The owner hears of a refused save, with where and why, until a save works; a save refused for the
// same reason again, or one that works again, tells it nothing new.
TEST_F(SettingsStoreTest, ARefusedSaveIsReportedUntilASaveWorks) {
    using Status = SettingsStore::SavingStatus;
    std::vector<Status> statuses;
    store.onSavingStatus([&](const Status& status) { statuses.push_back(status); });
    store.load();
    const UserDefaults::Refusal full{UserDefaults::Refusal::Cause::full, {}};
    defaults.refuseWrites(mainKey, full);
    Preferences p = testing::sampleSettings();
    store.save(p);
    store.save(p);
    const Status refused{Status::Problem::refused, mainKey, full};
    EXPECT_EQ(statuses, std::vector{refused});
    EXPECT_EQ(defaults.data(mainKey), std::nullopt);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].message, "Settings not saved to " + mainKey + ": the disk is full.");

    defaults.allowWrites(mainKey);
    store.save(p);
    store.save(p);
    // A default Status stands for saving that works: it arrives once, after the first good save.
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(statuses, (std::vector{refused, Status{}}));
    EXPECT_EQ(store.load(), p);
}

TEST_F(SettingsStoreTest, AnAllocationFailureWhileLoadingGivesDefaultsAndNoSaveOverTheStoredSettings) {
    FailingDefaults failing;
    failing.outOfMemory = true;
    SettingsStore failingStore(failing, log);
    EXPECT_EQ(failingStore.load(), Preferences());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].message.find("out of memory"), std::string::npos);
    // Reads work again here, so what holds the save back is the earlier failed load: the store
    // could not learn what is stored and must not write over it. This double refuses writes as
    // well, so the log text is what tells the two reasons apart.
    failing.outOfMemory = false;
    failingStore.save(testing::sampleSettings());
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].message.find("kept as they are"), std::string::npos);
}

// Walks objects and arrays down to the scalars, which count as sorted. It takes ordered_json
// because that type keeps the order of the text; plain nlohmann::json sorts keys itself and would
// hide a wrong order.
bool keysSortedAtEveryDepth(const nlohmann::ordered_json& json) {
    if (json.is_object()) {
        std::string previous;
        bool first = true;
        for (const auto& [key, value] : json.items()) {
            // The first key is not compared, because an empty one would fail against the empty
            // starting value of previous.
            if (!first && !(previous < key))
                return false;
            previous = key;
            first = false;
            if (!keysSortedAtEveryDepth(value))
                return false;
        }
    } else if (json.is_array()) {
        for (const auto& value : json)
            if (!keysSortedAtEveryDepth(value))
                return false;
    }
    return true;
}

TEST_F(SettingsStoreTest, WritingInTheBackgroundSavesTheNewestRecordAndEverythingBeforeTheStoreEnds) {
    auto background = std::make_unique<SettingsStore>(defaults, log);
    background->load();
    background->writeInBackground();
    Preferences p = testing::sampleSettings();
    // The gaps run from 0 to 49 and the test asks just for the last, so the writer may skip
    // records that a newer one has overtaken.
    for (int gap = 0; gap < 50; ++gap) {
        p.gap = gap;
        background->save(p);
    }
    background->flush();
    // A second store on the same defaults sees what has really been written. Without the flush the
    // background write might still be under way.
    EXPECT_EQ(SettingsStore(defaults, log).load(), p);

    p.gap = 77; // handed over just before the end, as at quit
    background->save(p);
    // Ending the store has to write the pending record without a flush. The gap of 77 lies outside
    // the 0 to 49 saved above, so it cannot be a leftover.
    background.reset();
    EXPECT_EQ(SettingsStore(defaults, log).load(), p);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SettingsStoreTest, ExportIsIndentedWithSortedKeysAndImportsBackEqual) {
    const Preferences sample = testing::sampleSettings();
    const auto exported = store.exportData(sample);
    ASSERT_TRUE(exported);
    // Two spaces per level, and p sorts before v, so preferences precedes version, the reverse of
    // the saved form.
    EXPECT_EQ(exported->rfind("{\n  \"preferences\": {\n    \"activationDelay\"", 0), 0u);
    EXPECT_TRUE(keysSortedAtEveryDepth(nlohmann::ordered_json::parse(*exported)));
    EXPECT_EQ(store.importData(*exported), sample);
    EXPECT_TRUE(defaults.values().empty()); // export and import write nothing
}

TEST_F(SettingsStoreTest, ImportRefusesAnythingButAVersionOneEnvelope) {
    for (const char* bytes : {"", "{}", R"({"version":2,"preferences":{}})", R"({"version":1})",
                              R"({"version":1,"preferences":"x"})", R"([{"version":1,"preferences":{}}])"})
        EXPECT_EQ(store.importData(bytes), std::nullopt) << bytes;
    const std::string valid = R"({"version":1,"preferences":{}})";
    EXPECT_TRUE(store.importData(valid));
    // Here one NUL follows the valid text, and in the next check a whole object follows the NUL; a
    // parser that stopped at NUL would accept both.
    EXPECT_EQ(store.importData(valid + std::string(1, '\0')), std::nullopt);
    EXPECT_EQ(store.importData(valid + "\0{\"version\":2}"s), std::nullopt);
    EXPECT_TRUE(defaults.values().empty());
}

TEST_F(SettingsStoreTest, LargeListsImportWhole) {
    std::string windows;
    for (int i = 0; i < 5000; ++i)
        windows +=
            std::string(i ? "," : "") + R"({"bundle":"b","title":"t","display":"1","frame":[[0,0],[1,1]]})";
    const auto imported =
        store.importData(R"({"version":1,"preferences":{"floatingWindows":[)" + windows + "]}}");
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->floatingWindows.size(), 5000u);
}

} // namespace
} // namespace quillmar
