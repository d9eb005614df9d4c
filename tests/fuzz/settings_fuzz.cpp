// Any bytes as a settings file: reading the twelve keys, writing them and reading again settles
// after one round; a plain value reads back as it was; every other line is kept.
#include "fuzz/fuzz_check.h"
#include "settings/rw_ini.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using kanadex::fuzz::Check;

namespace {

struct Values {
    std::vector<std::int32_t> integers;
    std::vector<std::string> texts;
    bool operator==(const Values&) const = default;
};

Values ReadAll() {
    kanadex::ReadIni();
    Values values{{kanadex::WinLeft, kanadex::WinTop, kanadex::DataNum}, {kanadex::EditorPath}};
    for (int i = 0; i < 4; ++i) {
        values.texts.push_back(kanadex::DataFiles[i]);
        values.texts.push_back(kanadex::DataNames[i]);
    }
    return values;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A value the writing and reading do not change: no blanks around it, not cut. One in quotes
// gets another pair around it when it is written, so it is plain too, unless that pair makes
// it too long to be read whole.
bool IsPlain(std::string_view value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return value.size() < 2045 &&
           (value.empty() || (!blank(value.front()) && !blank(value.back())));
}

std::vector<std::string> LineContents(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Whether the line may hold one of the twelve keys, in some section; such lines may change.
bool MayHoldASetting(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    std::string key;
    for (const char c : line.substr(0, equals)) {
        if (c != ' ' && c != '\t') {
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    for (const char* name : {"left", "top", "file0", "file1", "file2", "file3", "name0", "name1",
                             "name2", "name3", "num", "path"}) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = kanadex::fuzz::ScratchFolder() + "/kanadex.INI";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    kanadex::SetSettingsLocation({path, "/program/"});

    const Values first = ReadAll();
    kanadex::WriteIni();
    const std::string firstWrite = FileBytes(path);
    const Values second = ReadAll();
    Check(second.integers == first.integers, "integers read back");
    for (std::size_t i = 0; i < first.texts.size(); ++i) {
        Check(!IsPlain(first.texts[i]) || second.texts[i] == first.texts[i],
              "plain values read back");
    }
    kanadex::WriteIni();
    const std::string secondWrite = FileBytes(path);
    Check(ReadAll() == second, "a second round reads the same");
    kanadex::WriteIni();
    Check(FileBytes(path) == secondWrite, "a second round writes the same");

    // Lines that hold none of the keys come through in their order.
    const std::vector<std::string> written = LineContents(firstWrite);
    std::size_t next = 0;
    for (const std::string& line : LineContents(bytes)) {
        if (MayHoldASetting(line)) {
            continue;
        }
        while (next < written.size() && written[next] != line) {
            ++next;
        }
        Check(next < written.size(), "other lines kept in order");
        ++next;
    }
    return 0;
}
