// pathtool: turns path sources into the path assets the game reads.
//
//   pathtool SRC.json... --out DIR     write DIR/<name>.json for every source (and its mirror twin)
//   pathtool --diff DIR_A DIR_B        compare the path assets of two folders; exit 1 when they differ
//
// A source's name is its file name without ".json". Exit codes: 0 done, 1 bad source or a difference,
// 2 bad command line.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/levels/LevelJson.h"
#include "game/levels/PathData.h"
#include "tools/pathtool/PathSource.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// Asset numbers are rounded to 1e-4, so equal curves may differ by about that much in text. Ten
// times that absorbs the rounding and still reports a point moved by 0.002.
constexpr float kDiffTolerance = 1e-3f;

// Returns the exit code for a bad command line, so callers can end with `return Usage()`.
int Usage() {
    std::cerr << "usage: pathtool SRC.json... --out DIR\n"
                 "       pathtool --diff DIR_A DIR_B\n";
    return 2;
}

// Works in two phases: every source is read and built first, with each bad one reported, and files
// are written only if all succeeded. One bad source therefore leaves the output folder untouched.
int Generate(const std::vector<fs::path>& sources, const fs::path& outDir) {
    std::vector<pathtool::NamedPath> paths;
    // Maps each asset name to the source that made it first. It catches a mirror twin that
    // collides with another source, such as a.json mirrored as "b" next to b.json.
    std::map<std::string, fs::path> madeBy;
    bool ok = true;
    for (const fs::path& file : sources) {
        std::string error;
        nlohmann::json j;
        pathtool::PathSource source;
        std::vector<pathtool::NamedPath> made;
        if (file.extension() != ".json") {
            std::cerr << file.string() << ": not a .json path source\n";
            ok = false;
            continue;
        }
        // The chain stops at the first failing step, so `error` holds that step's message.
        if (!leveljson::ParseFile(file, j, error) || !pathtool::ReadPathSource(j, source, error) ||
            !pathtool::BuildPaths(file.stem().string(), source, made, error)) {
            std::cerr << file.string() << ": " << error << "\n";
            ok = false;
            continue;
        }
        for (pathtool::NamedPath& p : made) {
            // emplace keeps an existing entry, so on a clash `it` still points to the earlier
            // source.
            auto [it, fresh] = madeBy.emplace(p.name, file);
            if (!fresh) {
                std::cerr << file.string() << ": path \"" << p.name << "\" is also made by "
                          << it->second.string() << "\n";
                ok = false;
                continue;
            }
            paths.push_back(std::move(p));
        }
    }
    if (!ok) return 1;
    // The code in `ec` is not examined; a folder that could not be made shows up as a failed open
    // below.
    std::error_code ec;
    fs::create_directories(outDir, ec);
    for (const pathtool::NamedPath& p : paths) {
        const fs::path target = outDir / (p.name + ".json");
        // Binary mode keeps "\n" as it is on Windows, so the same source gives the same bytes on
        // each platform.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << pathtool::FormatPathAsset(p.data);
        // Closing flushes the buffer, so the check below also sees a write that fails late, for
        // instance on a full disk.
        out.close();
        if (!out) {
            std::cerr << target.string() << ": cannot be written\n";
            // Files written before this one stay in place.
            return 1;
        }
    }
    std::cout << "pathtool: wrote " << paths.size() << " paths to " << outDir.string() << "\n";
    return 0;
}

// Keyed by file name without extension, which is how Diff pairs the two folders; the map's order
// also keeps its messages sorted. Subfolders are not entered, and a folder that cannot be opened
// gives an empty map.
std::map<std::string, fs::path> ListAssets(const fs::path& dir) {
    std::map<std::string, fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.emplace(entry.path().stem().string(), entry.path());
        }
    }
    return files;
}

// Prints the reason itself, so the caller only has to count the failure.
bool LoadAsset(const fs::path& file, PathData& out) {
    std::string error;
    nlohmann::json j;
    if (!leveljson::ParseFile(file, j, error) || !ReadPathData(j, out, error)) {
        std::cerr << file.string() << ": " << error << "\n";
        return false;
    }
    return true;
}

int Diff(const fs::path& a, const fs::path& b) {
    for (const fs::path& dir : {a, b}) {
        if (!fs::is_directory(dir)) {
            std::cerr << dir.string() << ": not a folder\n";
            return 1;
        }
    }
    const auto filesA = ListAssets(a);
    const auto filesB = ListAssets(b);
    int differences = 0;
    for (const auto& [name, fileA] : filesA) {
        auto it = filesB.find(name);
        if (it == filesB.end()) {
            std::cerr << (b / (name + ".json")).string() << ": missing (it is in " << a.string() << ")\n";
            ++differences;
            continue;
        }
        PathData pa, pb;
        // An unreadable pair counts as one difference, and when A's file fails B's is not loaded.
        if (!LoadAsset(fileA, pa) || !LoadAsset(it->second, pb)) {
            ++differences;
            continue;
        }
        // B's value first: B is the committed asset the reader is looking at.
        if (std::string d = pathtool::ComparePaths(pb, pa, kDiffTolerance); !d.empty()) {
            std::cerr << it->second.string() << ": " << d << " in " << fileA.string() << "\n";
            ++differences;
        }
    }
    // The loop above covers names found in A; this one adds those that exist only in B.
    for (const auto& [name, fileB] : filesB) {
        if (!filesA.contains(name)) {
            std::cerr << fileB.string() << ": not in " << a.string() << "\n";
            ++differences;
        }
    }
    if (differences > 0) {
        std::cerr << "pathtool: " << differences
                  << " difference(s); regenerate with: pathtool tools/paths/*.json --out assets/Paths\n";
        return 1;
    }
    // With no differences both folders hold the same names, so A's count stands for either.
    std::cout << "pathtool: " << filesA.size() << " paths agree\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The diff form needs exactly these three arguments; any other use of --diff reaches the loop
    // below and ends in Usage.
    if (args.size() == 3 && args[0] == "--diff") return Diff(args[1], args[2]);
    std::vector<fs::path> sources;
    fs::path outDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out") {
            // A non-empty outDir means --out was already given. It may stand before, between or
            // after the sources.
            if (i + 1 >= args.size() || !outDir.empty()) return Usage();
            outDir = args[++i];
        } else if (args[i].starts_with("--")) {
            return Usage();
        } else {
            sources.emplace_back(args[i]);
        }
    }
    if (sources.empty() || outDir.empty()) return Usage();
    return Generate(sources, outDir);
}
