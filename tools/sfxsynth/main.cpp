// sfxsynth OUTDIR FILE.json... : renders each sound parameter file to OUTDIR/<basename>.wav.
#include <filesystem>
#include <iostream>

#include "tools/sfxsynth/Synth.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: sfxsynth OUTDIR FILE.json...\n";
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::cerr << outDir.string() << ": cannot create folder: " << ec.message() << "\n";
        return 1;
    }
    int failures = 0;
    // A broken file is reported and skipped so that one typo does not leave the game without every other
    // clip.
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path file = argv[i];
        try {
            const sfxsynth::Clip clip = sfxsynth::renderFile(file);
            sfxsynth::writeWav(outDir / (file.stem().string() + ".wav"), clip);
        } catch (const sfxsynth::FileError& e) {
            std::cerr << e.what() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
