/*
 * Tells whether a data file is UTF-8 rather than Shift-JIS, and converts such a file in place
 * while keeping its original bytes beside it. Detection looks at the start of the text only, taken
 * from disk or rebuilt from lines in memory, and both ways end in the same byte check. Conversion
 * reads and encodes everything before it writes, saves the backup next and replaces the data file
 * last.
 */
#include "records/utf8_data_file.h"

#include "platform/code_page.h"
#include "records/data_file.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kanadex {
namespace {

constexpr std::size_t kLookedAt = 64 * 1024;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The bytes that follow a lead byte of this value; -1 for a byte that cannot begin a character.
int FollowingBytes(unsigned char lead) {
    if (lead < 0x80) {
        return 0;
    }
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms, and 0x80 to 0xBF
    // because they only continue a character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 3;
    }
    return -1;
}

// Puts a CR before each LF that lacks one: "a\nb\r\n" becomes "a\r\nb\r\n". A CR without an LF
// stays as it is.
std::string LineEndsCrLf(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            result += '\r';
        }
        result += text[i];
    }
    return result;
}

// A free name beside the file for its original.
std::string BackupName(const std::string& path) {
    std::string name = path + ".utf8";
    // symlink_status does not follow links, so a link whose target is gone still counts as a taken
    // name.
    for (int number = 2; std::filesystem::exists(std::filesystem::symlink_status(name)); ++number) {
        name = path + ".utf8." + std::to_string(number);
    }
    return name;
}

}  // namespace

Utf8Form Utf8FormOf(std::string_view start) {
    if (start.starts_with(kBom)) {
        return Utf8Form::kUtf8WithBom;
    }
    // Set by a character of three or more bytes. Two-byte sequences alone prove nothing: C3 B1 is
    // one UTF-8 character but also the half-width katakana ﾃｱ in Shift-JIS. Pure ASCII reads the
    // same in both and gives kNone too.
    bool wide = false;
    for (std::size_t i = 0; i < start.size();) {
        const int following = FollowingBytes(static_cast<unsigned char>(start[i]));
        if (following < 0) {
            return Utf8Form::kNone;
        }
        // A character cut off by the end of the sample is accepted as far as it goes, since
        // callers cut at a byte count.
        for (int k = 1; k <= following && i + k < start.size(); ++k) {
            if ((static_cast<unsigned char>(start[i + k]) & 0xC0) != 0x80) {
                return Utf8Form::kNone;
            }
        }
        wide = wide || following >= 2;
        i += static_cast<std::size_t>(following) + 1;
    }
    return wide ? Utf8Form::kUtf8 : Utf8Form::kNone;
}

Utf8Form Utf8FormOfFile(const std::string& path) {
    try {
        const FileDescriptor file(OpenRegularFile(path, O_RDONLY));
        std::string start(kLookedAt, '\0');
        ssize_t got;
        do {
            got = ::read(file.get(), start.data(), start.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            return Utf8Form::kNone;
        }
        start.resize(static_cast<std::size_t>(got));
        return Utf8FormOf(start);
    } catch (const std::system_error&) {
        return Utf8Form::kNone;
    }
}

Utf8Form Utf8FormOfLines(const LineList& lines) {
    std::string start;
    for (const std::string_view line : lines) {
        if (!start.empty()) {
            start += "\r\n";
        }
        // Tested after the line break is added, so the subtraction below cannot wrap around.
        if (start.size() >= kLookedAt) {
            break;
        }
        start.append(line.substr(0, kLookedAt - start.size()));
    }
    return Utf8FormOf(start);
}

std::string Utf8FileMessage(const std::string& path, Utf8Form form) {
    return path + " は " + (form == Utf8Form::kUtf8WithBom ? "UTF-8 (BOM 付き)" : "UTF-8") +
           " で保存されています。Kanadex は Shift-JIS のデータファイルだけを扱うため、"
           "変換するまでこのファイルには書き込みません";
}

Utf8Conversion ConvertToShiftJis(const std::string& path) {
    std::string original;
    FileStamp read;
    try {
        const FileDescriptor file(OpenRegularFile(path, O_RDONLY));
        read = StampOf(file.get());
        original = ReadAll(file.get());
        // Equal stamps before and after the reading show no change in between; the same stamp goes
        // to the final replacement.
        if (StampOf(file.get()) != read) {
            throw FileBeingWritten(path);
        }
    } catch (const std::system_error& cause) {
        ThrowInOutError(path, cause);
    }
    std::string_view text = original;
    if (text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
    }
    Cp932Encoding encoded = TypedTextToCp932(std::string_view(LineEndsCrLf(text)));
    Utf8Conversion result;
    // One character without a Shift-JIS code stops the conversion here, before either file is
    // written.
    if (!encoded.unmappable.empty()) {
        result.unmappable = std::move(encoded.unmappable);
        return result;
    }
    // The original holds what the data file holds, so it is no more open to others than that.
    result.backup = BackupName(path);
    // The backup gets the bytes as read, BOM and line ends included, and is written first so that
    // a failure here leaves the data file untouched.
    try {
        ReplaceFileAtomically(result.backup, original, std::nullopt, NewFileModeFor(path));
    } catch (const std::system_error& cause) {
        ThrowInOutError(result.backup, cause);
    }
    // As every write of the data file: what another program wrote since the read is kept.
    try {
        ReplaceFileAtomically(path, encoded.bytes, read);
    } catch (const std::system_error& cause) {
        ::unlink(result.backup.c_str());
        ThrowInOutError(path, cause);
    }
    result.converted = true;
    return result;
}

}  // namespace kanadex
