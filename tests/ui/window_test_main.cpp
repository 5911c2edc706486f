// The window tests' one main: the application Qt Test's own main would set up, then the one test
// class the first argument names (see window_test_main.h).
#include "window_test_main.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace orvex::test {
namespace {

std::map<std::string, WindowTestFactory, std::less<>>& windowTests() {
    static std::map<std::string, WindowTestFactory, std::less<>> tests;
    return tests;
}

std::string_view fileStem(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const auto dot = path.find_last_of('.');
    return dot == std::string_view::npos ? path : path.substr(0, dot);
}

}  // namespace

bool registerWindowTest(std::string_view sourceFile, WindowTestFactory factory) {
    const auto [where, added] = windowTests().emplace(std::string(fileStem(sourceFile)), factory);
    if (!added) {
        std::fprintf(stderr, "two window tests named %s\n", where->first.c_str());
        std::abort();
    }
    return true;
}

}  // namespace orvex::test

int main(int argc, char* argv[]) {
    // The class is looked up first, so that a wrong name is told without needing a display.
    const auto& tests = orvex::test::windowTests();
    const auto test = argc >= 2 ? tests.find(std::string_view(argv[1])) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s WINDOW_TEST [Qt Test arguments...]\nwindow tests:\n",
                     argc >= 1 ? argv[0] : "orvex_window_tests");
        for (const auto& [name, factory] : tests) std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());

    // As QTEST_MAIN does for a widgets test: the application first, with 96 dpi fonts, then the
    // test object.
    QApplication app(count, arguments.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const std::unique_ptr<QObject> object = test->second();
    return QTest::qExec(object.get(), count, arguments.data());
}
