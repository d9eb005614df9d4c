#include "corpus.h"

#include "platform/collation.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace kanadex::bench {
namespace {

namespace fs = std::filesystem;

// Second bytes of the 45 hiragana keys after 0x82, あ to を, with the weight of each among the
// other kana keys: さ and た are common, ぬ and を rare. か is drawn on its own.
struct Kana {
    unsigned char secondByte;
    int weight;
};
constexpr Kana kKeys[] = {
    {0xA0, 40},  {0xA2, 40}, {0xA4, 30}, {0xA6, 20}, {0xA8, 40},  // あ row
    {0xA9, 0},   {0xAB, 50}, {0xAD, 30}, {0xAF, 30}, {0xB1, 40},  // か row
    {0xB3, 120}, {0xB5, 40}, {0xB7, 60}, {0xB9, 30}, {0xBB, 30},  // さ row
    {0xBD, 110}, {0xBF, 30}, {0xC2, 30}, {0xC4, 20}, {0xC6, 40},  // た row
    {0xC8, 50},  {0xC9, 30}, {0xCA, 2},  {0xCB, 10}, {0xCC, 40},  // な row
    {0xCD, 60},  {0xD0, 30}, {0xD3, 50}, {0xD6, 20}, {0xD9, 50},  // は row
    {0xDC, 60},  {0xDD, 40}, {0xDE, 40}, {0xDF, 20}, {0xE0, 40},  // ま row
    {0xE2, 60},  {0xE4, 20}, {0xE6, 40},                          // や row
    {0xE7, 5},   {0xE8, 5},  {0xE9, 5},  {0xEA, 5},  {0xEB, 5},   // ら row
    {0xED, 40},  {0xF0, 1},                                       // わ, を
};

class Generator {
public:
    explicit Generator(std::size_t records) : random_(static_cast<unsigned>(records)) {
        std::vector<int> weights;
        for (const Kana& kana : kKeys) {
            weights.push_back(kana.weight);
        }
        kana_ = std::discrete_distribution<int>(weights.begin(), weights.end());
    }

    std::string Key() {
        const int roll = Below(100);
        if (roll < 20) {
            return kBusiestKey;
        }
        if (roll < 88) {
            return std::string{'\x82', static_cast<char>(kKeys[kana_(random_)].secondByte)};
        }
        if (roll < 98) {
            return std::to_string(1 + Below(5));
        }
        return std::to_string(6 + Below(10));
    }

    std::string Name() {
        const int kind = Below(100);
        const int length = 2 + Below(5);
        std::string name;
        for (int i = 0; i < length; ++i) {
            if (kind < 70) {
                // Level-1 kanji: leads 0x89 to 0x97 are fully assigned.
                name += static_cast<char>(0x89 + Below(15));
                name += TrailByte();
            } else if (kind < 80) {
                name += '\x82';
                name += static_cast<char>(0x9F + Below(0x53));  // ぁ to ん
            } else if (kind < 88) {
                name += '\x83';
                name += static_cast<char>(0x40 + Below(0x3F));  // ァ to ミ
            } else if (kind < 95) {
                name += static_cast<char>(0xB1 + Below(0x2D));  // ｱ to ﾝ
            } else {
                name += static_cast<char>((i == 0 ? 'A' : 'a') + Below(26));
            }
        }
        return name;
    }

    std::string Phone(const char* prefix) { return prefix + Digits(4) + '-' + Digits(4); }

    std::string Memo() {
        std::string memo;
        for (int lines = Below(4), i = 0; i < lines; ++i) {
            memo += (i > 0 ? "<BR>" : "") + Name() + ' ' + Digits(2) + '/' + Digits(2);
        }
        return memo;
    }

    int Below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }

private:
    char TrailByte() {
        const int offset = Below(188);
        return static_cast<char>(offset < 63 ? 0x40 + offset : 0x80 + offset - 63);
    }

    std::string Digits(int count) {
        std::string digits;
        for (int i = 0; i < count; ++i) {
            digits += static_cast<char>('0' + Below(10));
        }
        return digits;
    }

    std::mt19937 random_;
    std::discrete_distribution<int> kana_;
};

void Write(const fs::path& path, std::size_t records) {
    Generator generator(records);
    std::vector<std::string> lines;
    lines.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        lines.push_back(generator.Key() + ',' + generator.Name() + ',' + generator.Phone("03-") +
                        ',' + generator.Phone("03-") + ",user" + std::to_string(i) +
                        "@example.jp," + generator.Phone("090-") + ',' + generator.Memo());
    }
    // In the order the program keeps a file in, so that adding walks as far as in a user's.
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return AnsiCompareStr(a, b) < 0; });
    // The header: kana mode, the field names (電話, FAX, メール, 携帯, メモ) and the five group
    // captions (家族, 仕事, 友人, 学校, 趣味); it sorts before every record.
    std::string bytes =
        "0,kana,\x93\x64\x98\x62,FAX,\x83\x81\x81\x5b\x83\x8b,\x8c\x67\x91\xd1,\x83\x81\x83\x82\r\n"
        "0,\x89\xc6\x91\xb0\r\n"
        "0,\x8e\x64\x8e\x96\r\n"
        "0,\x97\x46\x90\x6c\r\n"
        "0,\x8a\x77\x8d\x5a\r\n"
        "0,\x8e\xef\x96\xa1\r\n";
    bytes.reserve(records * 100);
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    const fs::path partial = path.string() + ".partial";
    if (!std::ofstream(partial, std::ios::binary).write(bytes.data(), bytes.size())) {
        throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, path);
}

fs::path CacheFolder() {
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "bench-data";
    fs::create_directories(folder);
    return folder;
}

}  // namespace

const std::string& CorpusFile(std::size_t records) {
    static std::map<std::size_t, std::string> files;
    auto [entry, added] = files.try_emplace(records);
    if (added) {
        // The generator's version is part of the name, so a changed generator writes anew.
        const fs::path path = CacheFolder() / ("records-v3-" + std::to_string(records) + ".csv");
        if (!fs::exists(path)) {
            Write(path, records);
        }
        entry->second = path.string();
    }
    return entry->second;
}

std::string SizeLabel(std::size_t records) {
    if (records >= 1'000'000 && records % 1'000'000 == 0) {
        return std::to_string(records / 1'000'000) + "M";
    }
    if (records >= 1'000 && records % 1'000 == 0) {
        return std::to_string(records / 1'000) + "k";
    }
    return std::to_string(records);
}

}  // namespace kanadex::bench
