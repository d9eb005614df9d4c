// The least a Qt Widgets program does to read a data file and show a window of the main window's
// size with text in it: the floor for start-up. The file (the first argument) is read once in
// 1 MiB blocks with every line end found; the window shows one label of Japanese text in the
// window's face.
#include "first_paint.h"

#include "ui/window_look.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

std::size_t LineEnds(const char* path) {
    constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    std::size_t lineEnds = 0;
    for (ssize_t count; fd >= 0 && (count = ::read(fd, block.get(), kBlockSize)) > 0;) {
        const char* end = block.get() + count;
        for (const char* p = block.get();
             (p = static_cast<const char*>(std::memchr(p, '\r', end - p))) != nullptr; ++p) {
            ++lineEnds;
        }
    }
    ::close(fd);
    return lineEnds;
}

}  // namespace

int main(int argc, char** argv) {
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    const std::size_t lines = argc > 1 ? LineEnds(argv[1]) : 0;
    QWidget window;
    window.setFixedSize(242, 266);
    window.setFont(kanadex::WindowFont());
    QLabel label(QStringLiteral("電話帳 %1 件").arg(lines), &window);
    label.move(8, 8);
    kanadex::bench::QuitAfterFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
