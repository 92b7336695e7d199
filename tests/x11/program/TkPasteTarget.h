#pragma once

#include "x11/program/ProgramDriver.h"
#include "x11/program/TandleProcess.h"

#include <QByteArray>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace tandle::test {

// A Tk text widget to paste into, as an application of another toolkit: it says how many
// characters it holds whenever that changes ("chars N"), and takes commands on its standard
// input: "clear" empties it, "dump PATH" writes what it holds to PATH in UTF-8 and says
// "dumped".
class TkPasteTarget {
public:
    static constexpr const char* title = "Tk paste target";

    static bool wishIsInstalled() { return !QStandardPaths::findExecutable("wish").isEmpty(); }

    // Starts wish with the widget, in the folder `home`; true once it says it is empty.
    bool start(const std::filesystem::path& home, int timeout) {
        home_ = home;
        const auto script = home / "target.tcl";
        std::ofstream(script) << tkScript;
        wish_.start("wish", {QString::fromStdString(script.string())});
        return says("chars 0", timeout);
    }

    // Brings the widget's window in front with the keyboard. xdotool's search walks every
    // window and gives up on one that goes away meanwhile (a program starting or quitting makes
    // and drops windows), so it is asked again until the window is in front.
    bool activate(int timeout) {
        return QTest::qWaitFor(
            [] {
                return xdotool({"search", "--name", title, "windowactivate", "--sync"}) &&
                       xdotoolOutput({"getactivewindow", "getwindowname"}) == title;
            },
            timeout);
    }

    // Empties the widget; true once it says so.
    bool clear(int timeout) {
        heard(); // what came before the clear is dropped with it
        said_.clear();
        wish_.write("clear\n");
        return says("chars 0", timeout);
    }

    // Whether `line` has been said since the last clear (waiting up to `timeout`).
    bool says(const QByteArray& line, int timeout) {
        return QTest::qWaitFor([&] { return heard().contains(line + '\n'); }, timeout);
    }

    // The first count other than 0 said since the last clear: a paste lands whole at once.
    std::optional<long long> firstCount(int timeout) {
        std::optional<long long> count;
        const bool said = QTest::qWaitFor(
            [&] {
                QList<QByteArray> lines = heard().split('\n');
                lines.removeLast(); // not ended yet
                for (const QByteArray& line : lines)
                    if (line.startsWith("chars ") && line != "chars 0") {
                        count = line.mid(6).toLongLong();
                        return true;
                    }
                return false;
            },
            timeout);
        return said ? count : std::nullopt;
    }

    // What the widget holds, as UTF-8; none when it did not say.
    std::optional<std::string> contents(int timeout) {
        const auto file = home_ / "tk-contents.txt";
        std::filesystem::remove(file);
        wish_.write(QByteArray("dump ") + QByteArray::fromStdString(file.string()) + "\n");
        if (!says("dumped", timeout))
            return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    const QByteArray& said() const { return said_; }

private:
    static constexpr const char* tkScript = R"(wm title . "Tk paste target"
wm geometry . 500x300+60+60
text .t
pack .t -fill both -expand 1
focus .t
set ::last -1
proc report {} {
    set n [expr {[.t count -chars 1.0 end] - 1}]
    if {$n != $::last} { set ::last $n; puts "chars $n"; flush stdout }
    after 100 report
}
proc clear {} { .t delete 1.0 end; set ::last -1 }
proc dump {path} {
    set f [open $path w]
    fconfigure $f -encoding utf-8 -translation lf
    puts -nonewline $f [.t get 1.0 end-1c]
    close $f
    puts dumped; flush stdout
}
fconfigure stdin -blocking 0
fileevent stdin readable {
    if {[gets stdin line] >= 0} { eval $line }
}
report
)";

    const QByteArray& heard() { return said_ += wish_.readAllStandardOutput(); }

    std::filesystem::path home_;
    Child wish_;
    QByteArray said_;
};

} // namespace tandle::test
