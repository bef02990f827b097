// Another program writes the settings file while Quillmar saves: how many of its versions end in neither
// the file nor a file of their own beside it. Each round hands a change to the store's writer thread as the
// program does, while another thread writes a version of its own within ±40 ms of that save, either as most
// programs save (a temporary file renamed over the settings) or in place (truncated and rewritten, as an
// editor or `cp` does). A version is kept when, once both are done, the file or a file beside it holds it.
//
//   quillmar_settings_race [ROUNDS]      ROUNDS of each kind, default 100

#include "models/StoredForm.hpp"
#include "platform/FileUserDefaults.hpp"
#include "platform/Log.hpp"
#include "services/SettingsStore.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace quillmar;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Kind { rename, inPlace };

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            std::abort();
        done += static_cast<std::size_t>(written);
    }
}

void writeForeign(Kind kind, const fs::path& file, const std::string& bytes) {
    if (kind == Kind::inPlace) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        writeAll(fd, bytes);
        ::close(fd);
        return;
    }
    const fs::path temporary = file.parent_path() / "other-program.tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    writeAll(fd, bytes);
    ::close(fd);
    fs::rename(temporary, file);
}

// A record of the size a user with a few rules and workspaces saves.
Preferences mine() {
    Preferences p;
    for (int i = 0; i < 200; ++i)
        p.excluded.push_back("org.example.Application" + std::to_string(i));
    return p;
}

std::string theirs(int round) {
    Preferences p;
    p.gap = 1000 + round; // tells the rounds' versions apart
    return *StoredForm::encodeEnvelope(p, StoredForm::EnvelopeStyle::prettySorted).text;
}

struct Tally {
    int lost = 0;
    int inFile = 0;
    int beside = 0;
    int logged = 0;
};

Tally race(Kind kind, int rounds, const fs::path& folder, std::mt19937& random) {
    fs::remove_all(folder);
    FileUserDefaults defaults(folder);
    MemoryLog log;
    SettingsStore store(defaults, log);
    store.load();
    store.writeInBackground();
    Preferences record = mine();
    store.save(record);
    store.flush();

    const fs::path file = folder / FileUserDefaults::fileName(SettingsStore::key);
    // Whether a file of the folder other than the settings holds `bytes`.
    const auto besideThem = [&](const std::string& bytes) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path() != file && contents(entry.path()) == bytes)
                return true;
        return false;
    };
    std::uniform_int_distribution<int> offset(-40000, 40000); // microseconds
    Tally tally;
    for (int round = 0; round < rounds; ++round) {
        const std::string other = theirs(round);
        const auto saveAt = Clock::now() + std::chrono::milliseconds(45);
        const auto otherAt = saveAt + std::chrono::microseconds(offset(random));
        std::thread otherProgram([&] {
            std::this_thread::sleep_until(otherAt);
            writeForeign(kind, file, other);
        });
        record.gap = round;
        std::this_thread::sleep_until(saveAt);
        store.save(record);
        otherProgram.join();
        store.flush();
        if (contents(file) == other)
            ++tally.inFile;
        else if (besideThem(other))
            ++tally.beside;
        else
            ++tally.lost;
    }
    for (const auto& line : log.lines)
        if (line.message.find("another program") != std::string::npos)
            ++tally.logged;
    return tally;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    std::string pattern = (fs::temp_directory_path() / "quillmar-race-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path root(pattern);
    std::mt19937 random(std::random_device{}());
    for (const Kind kind : {Kind::rename, Kind::inPlace}) {
        const Tally t = race(kind, rounds, root / "quillmar", random);
        std::printf("%-13s lost %d of %d (kept: %d in the file, %d beside it; %d log lines)\n",
                    kind == Kind::rename ? "atomic rename" : "in place", t.lost, rounds, t.inFile, t.beside,
                    t.logged);
    }
    fs::remove_all(root);
    return 0;
}
