#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// An INI document read from a file, changed in memory and saved whole. Section and key names
// match regardless of letter case; every line the program does not change keeps its bytes. A
// missing file is an empty document. So is a file that cannot be read whole, for reading; but
// saving it would lose what could not be read, so Save() then refuses with the read's errno.
class IniFile {
public:
    explicit IniFile(std::string path);
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t def) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void Save() const;

private:
    std::string path_;
    std::vector<std::string> lines_;
    int readError_ = 0;
};

}  // namespace kanadex
